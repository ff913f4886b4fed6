/*
 * Checks the text conversions for numbers, money and dates: values go out through Formata and come
 * back through Money::parse, Le_Numero and Le_Data, with Money::times covering products. Qt Test
 * runs a slot once for each row that its _data partner adds, and QFETCH picks the columns by name,
 * so the names and types on both sides must match. Money is compared as whole cents, which keeps
 * binary fractions out of the expected results. Refused input is expected as an empty optional, or
 * as a null date in the date table.
 */
#include "data/Formats.h"
#include "data/Money.h"

#include <QtTest>
#include <cmath>

using OptCents = std::optional<qint64>;
// Table columns travel through Qt's meta-type system, so the optional is declared to it here. In
// the tables an empty OptCents means the input must be refused, which is different from a result
// of zero cents.
Q_DECLARE_METATYPE(OptCents)

class TstFormats : public QObject {
    Q_OBJECT

private slots:
    // Patterns put a comma between thousands and a point before decimals, while the expected text
    // has the two marks swapped.
    void formataNumero_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("thousands and cents") << 1234.5 << "###,###,##0.00"
                                             << "1.234,50";
        QTest::newRow("zero") << 0.0 << "###,###,##0.00"
                              << "0,00";
        QTest::newRow("millions with prefix") << 1234567.891 << "R$ ###,###,##0.00"
                                              << "R$ 1.234.567,89";
        // 0.125 is exact in binary, so this is a true tie: 12.5 hundredths goes to the even 12.
        // The next row's 0.135 has no exact binary form, yet must round as the decimal it was
        // written as: 13.5 goes to the even 14.
        QTest::newRow("half to even, down") << 0.125 << "###,###,##0.00"
                                            << "0,12";
        QTest::newRow("half to even, up") << 0.135 << "###,###,##0.00"
                                          << "0,14";
        QTest::newRow("carry into thousands") << 999.999 << "###,###,##0.00"
                                              << "1.000,00";
        QTest::newRow("negative") << -1234.5 << "###,###,##0.00"
                                  << "-1.234,50";
        // The sign has to be settled after rounding, or this would give "-0,00".
        QTest::newRow("negative rounding to zero") << -0.001 << "###,###,##0.00"
                                                   << "0,00";
        // The part after the semicolon serves negative values, and its parentheses take the place
        // of the minus sign.
        QTest::newRow("negative section") << -3.0 << "R$ #,##0.00;(R$ #,##0.00)"
                                          << "(R$ 3,00)";
        QTest::newRow("positive section") << 3.0 << "R$ #,##0.00;(R$ #,##0.00)"
                                          << "R$ 3,00";
        // A zero also forces the digit places to its right, so "0#" pads 5 to two digits.
        QTest::newRow("two digits") << 5.0 << "0#"
                                    << "05";
        QTest::newRow("two digits, more") << 123.0 << "##00"
                                          << "123";
        QTest::newRow("two digits, pad") << 7.0 << "##00"
                                         << "07";
        QTest::newRow("three decimals") << 12.5 << "###.000"
                                        << "12,500";
        // With no zero left of the point, an integer part of 0 is left out altogether.
        QTest::newRow("three decimals, no integer zero") << 0.25 << "###.000"
                                                         << ",250";
        QTest::newRow("not a number") << std::nan("") << "###,###,##0.00"
                                      << "";
        QTest::newRow("infinite") << HUGE_VAL << "###,###,##0.00"
                                  << "";
    }
    void formataNumero()
    {
        QFETCH(double, valor);
        QFETCH(QString, padrao);
        QFETCH(QString, esperado);
        QCOMPARE(Formata(valor, padrao), esperado);
    }

    void formataDinheiroEData()
    {
        QCOMPARE(Formata(Money::fromCents(123456), u"R$ ###,###,##0.00"),
                 QStringLiteral("R$ 1.234,56"));
        // The integer part is 0 and carries no sign of its own, so the minus must come from the
        // whole amount.
        QCOMPARE(Formata(Money::fromCents(-5), u"###,###,##0.00"), QStringLiteral("-0,05"));
        // The lowest qint64 has no positive counterpart, so simply negating it to get the digits
        // would overflow.
        QCOMPARE(Formata(Money::fromCents(std::numeric_limits<qint64>::min()), u"##0.00"),
                 QStringLiteral("-92233720368547758,08"));
        QCOMPARE(Formata(QDate(2026, 1, 5)), QStringLiteral("05/01/2026"));
        QCOMPARE(Formata(QDate()), QString());
    }

    void leDinheiro_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<OptCents>("centavos");
        QTest::newRow("currency") << "R$ 1.234,50" << OptCents(123450);
        QTest::newRow("plain") << "1.234,50" << OptCents(123450);
        QTest::newRow("one decimal") << "12,5" << OptCents(1250);
        QTest::newRow("whole") << "12" << OptCents(1200);
        QTest::newRow("blanks") << " 7 " << OptCents(700);
        QTest::newRow("parentheses") << "(R$ 3,00)" << OptCents(-300);
        QTest::newRow("minus") << "-3,00" << OptCents(-300);
        QTest::newRow("minus before symbol") << "-R$ 3,00" << OptCents(-300);
        QTest::newRow("half to even down") << "0,125" << OptCents(12);
        QTest::newRow("half to even up") << "0,135" << OptCents(14);
        // The point is dropped without checking for groups of three: "12.5" reads as 125 units, or
        // 12500 cents.
        QTest::newRow("point is the thousands mark") << "12.5" << OptCents(12500);
        QTest::newRow("empty") << "" << OptCents();
        QTest::newRow("symbol only") << "R$" << OptCents();
        QTest::newRow("letters") << "abc" << OptCents();
        QTest::newRow("two commas") << "1,2,3" << OptCents();
        QTest::newRow("trailing point") << "12." << OptCents();
        QTest::newRow("too large") << "99999999999999999999" << OptCents();
    }
    void leDinheiro()
    {
        QFETCH(QString, texto);
        QFETCH(OptCents, centavos);
        const auto m = Money::parse(texto);
        // QCOMPARE leaves the slot on a mismatch, so past this line both optionals are filled or
        // both are empty, and testing m alone covers both dereferences below.
        QCOMPARE(m.has_value(), centavos.has_value());
        if (m)
            QCOMPARE(m->cents(), *centavos);
    }

    void multiplica_data()
    {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<qint64>("unitario");
        QTest::addColumn<OptCents>("total");
        QTest::newRow("fraction") << "12,5" << qint64(1000) << OptCents(12500);
        QTest::newRow("no float drift") << "3" << qint64(333) << OptCents(999);
        // 0,5 x 5 is 2.5 cents, which goes to the even 2; in the next row 0,5 x 7 is 3.5 and goes
        // to 4.
        QTest::newRow("half to even down") << "0,5" << qint64(5) << OptCents(2);
        QTest::newRow("half to even up") << "0,5" << qint64(7) << OptCents(4);
        QTest::newRow("many decimals") << "0,333" << qint64(300) << OptCents(100);
        QTest::newRow("negative") << "-2" << qint64(150) << OptCents(-300);
        QTest::newRow("not a number") << "dois" << qint64(150) << OptCents();
    }
    void multiplica()
    {
        QFETCH(QString, quantidade);
        QFETCH(qint64, unitario);
        QFETCH(OptCents, total);
        const auto m = Money::times(quantidade, Money::fromCents(unitario));
        QCOMPARE(m.has_value(), total.has_value());
        if (m)
            QCOMPARE(m->cents(), *total);
    }

    void leNumero_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("numero");
        QTest::addColumn<double>("valor");
        QTest::newRow("thousands") << "1.234,5" << true << 1234.5;
        QTest::newRow("negative") << "-3,25" << true << -3.25;
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << false << 0.0;
    }
    void leNumero()
    {
        QFETCH(QString, texto);
        QFETCH(bool, numero);
        QFETCH(double, valor);
        QCOMPARE(E_Numero(texto), numero);
        // Refused rows carry 0.0 only to fill the column; it is not compared, and Le_Numero is not
        // dereferenced for them.
        if (numero)
            QCOMPARE(*Le_Numero(texto), valor);
    }

    void leData_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("data");
        QTest::newRow("full") << "22/12/2026" << QDate(2026, 12, 22);
        QTest::newRow("short day and month") << "1/2/2026" << QDate(2026, 2, 1);
        QTest::newRow("no such day") << "31/02/2026" << QDate();
        QTest::newRow("iso") << "2026-12-22" << QDate();
        QTest::newRow("two-digit year") << "22/12/26" << QDate();
        QTest::newRow("mask prompt") << "__/__/____" << QDate();
    }
    void leData()
    {
        QFETCH(QString, texto);
        QFETCH(QDate, data);
        const auto d = Le_Data(texto);
        // A null QDate stands for refusal here, so an empty optional and one holding a null date
        // would both pass.
        QCOMPARE(d.value_or(QDate()), data);
    }
};

QTEST_GUILESS_MAIN(TstFormats)
#include "tst_formats.moc"
