/*
 * Follows quantities counted in whole thousandths from typed text and stored values, through their
 * display, to stock balances in a database. The first slots need no data file; one of them
 * compares Quantity::fromValue() with Decimal over some 800,000 doubles. saldoNaoDeriva() runs
 * once for each row addEngineRows() adds, recording receipts and raising the balance side by side.
 * Saldos_Divergentes() must then find nothing, until the balance is lowered without a matching
 * movement.
 */
#include "Engines.h"

#include "data/Database.h"
#include "data/Decimal.h"
#include "data/Numbering.h"
#include "data/Quantity.h"
#include "data/Stock.h"
#include "data/StockCheck.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

// Quantities and balances exact to the thousandth: as typed, as shown, as stored and
// summed by either engine.
class TstQuantity : public QObject {
    Q_OBJECT

private slots:
    void leTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("milesimos"); // -1: not a quantity
        QTest::newRow("whole") << "5" << qint64(5000);
        QTest::newRow("padded") << "05" << qint64(5000);
        QTest::newRow("decimal") << "2,4" << qint64(2400);
        QTest::newRow("thousandth") << "0,001" << qint64(1);
        QTest::newRow("grouped") << "1.234,5" << qint64(1234500);
        // 0,0005 lies halfway between 0 and 1 thousandth and goes to the even 0; 0,0015 lies
        // between 1 and 2 and goes to 2.
        QTest::newRow("half to even down") << "0,0005" << qint64(0);
        QTest::newRow("half to even up") << "0,0015" << qint64(2);
        QTest::newRow("negative") << "-3,25" << qint64(-3250);
        // Empty text is no quantity, whereas a NULL handed to fromValue() reads as zero in
        // leValorGuardado_data().
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("comma only") << "," << qint64(-1);
        QTest::newRow("two commas") << "1,2,3" << qint64(-1);
    }
    void leTexto()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, milesimos);
        const auto q = Quantity::parse(texto);
        // Since -1 stands for a refusal here, a row for -0,001, which is also -1 thousandths,
        // could not be told apart.
        if (milesimos == -1) {
            QVERIFY(!q);
            return;
        }
        QVERIFY(q);
        QCOMPARE(q->thousandths(), milesimos);
    }

    void mostra_data()
    {
        QTest::addColumn<qint64>("milesimos");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("celula");
        // text() and padded() differ for a whole quantity of one digit, which padded() widens to
        // two: 5 becomes 05 and 0 becomes 00. Fractions and longer numbers come out the same from
        // both.
        QTest::newRow("whole pads to two digits") << qint64(5000) << "5"
                                                  << "05";
        QTest::newRow("fraction keeps its decimals") << qint64(2400) << "2,4"
                                                     << "2,4";
        QTest::newRow("zero") << qint64(0) << "0"
                              << "00";
        QTest::newRow("three digits") << qint64(120000) << "120"
                                      << "120";
        // The whole part of -125 thousandths is 0 and carries no sign, so the minus must be
        // written separately.
        QTest::newRow("thousandths") << qint64(-125) << "-0,125"
                                     << "-0,125";
        // Fractions under a tenth keep their leading zeros.
        QTest::newRow("hundredths") << qint64(50) << "0,05"
                                    << "0,05";
        QTest::newRow("one thousandth") << qint64(1) << "0,001"
                                        << "0,001";
        QTest::newRow("whole and thousandths") << qint64(1005) << "1,005"
                                               << "1,005";
        // 12050 is 12 and 050 thousandths: the trailing zero is dropped and the leading one must
        // stay, or the text would read 12,5.
        QTest::newRow("whole and hundredths") << qint64(12050) << "12,05"
                                              << "12,05";
        QTest::newRow("negative hundredths") << qint64(-70) << "-0,07"
                                             << "-0,07";
    }
    void mostra()
    {
        QFETCH(qint64, milesimos);
        QFETCH(QString, texto);
        QFETCH(QString, celula);
        const Quantity q = Quantity::fromThousandths(milesimos);
        QCOMPARE(q.text(), texto);
        QCOMPARE(q.padded(), celula);
        // What is shown must parse back to the same count, otherwise saving an unedited field
        // would change the quantity.
        QCOMPARE(Quantity::parse(q.text())->thousandths(), milesimos);
    }

    void leValorGuardado_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<qint64>("milesimos");
        QTest::newRow("double") << QVariant(2.4) << qint64(2400);
        QTest::newRow("sum of doubles") << QVariant(0.1 + 0.2) << qint64(300);
        // In stored text the point is the decimal mark, so 2.400 is 2400 thousandths. In typed
        // text it groups thousands, as in 1.234,5 above, so the two kinds of text need their own
        // readers.
        QTest::newRow("engine text") << QVariant(QStringLiteral("2.400")) << qint64(2400);
        QTest::newRow("integer") << QVariant(qlonglong(7)) << qint64(7000);
        QTest::newRow("null") << QVariant() << qint64(0);
    }
    void leValorGuardado()
    {
        QFETCH(QVariant, valor);
        QFETCH(qint64, milesimos);
        QCOMPARE(Quantity::fromValue(valor)->thousandths(), milesimos);
    }

    // A stored double read without its decimal text gives what the decimal text gives: whole
    // thousandths of every size, the largest ones, and doubles between two thousandths.
    void leDoubleComoSeuDecimal()
    {
        std::vector<double> valores;
        // The fixed seed yields the same doubles in every run, so a difference found once can be
        // reproduced.
        QRandomGenerator r(26);
        // The last count, 9007199254740993, is 2^53 + 1, the first whole number a double cannot
        // hold; double(k) has already turned it into 9007199254740992 before the division.
        for (const qint64 k :
             {qint64(0), qint64(1), qint64(999), qint64(2400), qint64(123456789),
              qint64(999999999999999), qint64(1000000000000000), qint64(9007199254740993)})
            for (const double sinal : {1.0, -1.0})
                valores.push_back(sinal * double(k) / 1000);
        for (int i = 0; i < 200000; ++i) {
            // The size of k cycles with i: for e = i % 56, k runs from -2^e to 2^e - 1. With e =
            // 3, a draw of 0 to 15 less 8 gives -8 to 7. Small and huge counts are thus tried
            // about equally often, where one wide range would yield almost only huge ones.
            const qint64 k =
                qint64(r.bounded(quint64(1) << (1 + i % 56))) - (qint64(1) << (i % 56));
            const double v = double(k) / 1000;
            valores.push_back(v);
            // Three neighbours of each value follow: the next double upwards, one just short of
            // half a thousandth away, and one at the half, where the last bits decide the
            // rounding. For the largest values the added fraction is lost and the sum is v again.
            valores.push_back(std::nextafter(v, 1e300));
            valores.push_back(v + 0.0004999);
            valores.push_back(v + 0.0005);
        }
        int diferentes = 0;
        for (const double v : valores) {
            const std::optional<Quantity> q = Quantity::fromValue(v);
            const std::optional<qint64> d =
                Decimal::fromDouble(v).scaledInteger(Quantity::Decimals);
            // Both sides may find no value, and then they agree; the counts are compared only when
            // both exist.
            if (q.has_value() != d.has_value() || (q && q->thousandths() != *d)) {
                // Every difference is counted but only the first four are printed; %.17g gives
                // enough digits to identify the double exactly.
                if (++diferentes < 5)
                    qWarning("%.17g: %lld, decimal %lld", v, q ? qlonglong(q->thousandths()) : -1LL,
                             d ? qlonglong(*d) : -1LL);
            }
        }
        QCOMPARE(diferentes, 0);
    }

    // A thousand receipts of 0,1 give exactly 100, a balance written with a fraction
    // reads back as typed, and one thousandth off is a divergence.
    void saldoNaoDeriva_data() { addEngineRows(); }
    void saldoNaoDeriva()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        auto base = novaBase(engine, dir);
        // A missing base means this engine cannot be tested here, so the row is skipped and not
        // failed.
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        base->Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                               {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                                {QStringLiteral("pfunc"), 1},
                                {QStringLiteral("Pdescricao"), QStringLiteral("Fio")},
                                {QStringLiteral("pSaldo_Atual"), QStringLiteral("0,3")}},
                               Run::Action);
        // The insert was given no code, so the one assigned is read back as the highest.
        const QString cod =
            base->Abre_Consulta(QStringLiteral("SELECT MAX(COD_MAT) AS c FROM produtos"))
                .first()
                .text(u"c");
        // Queries the base on every call, so each check sees what is stored at that moment and not
        // an earlier copy.
        auto saldo = [&] {
            return Quantity::fromValue(
                       base->Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                              {{QStringLiteral("Pcod"), cod}})
                           .first()
                           .value(u"Saldo_Atual"))
                ->thousandths();
        };
        QCOMPARE(saldo(), qint64(300));
        {
            // One transaction covers all the receipts and their balance updates, so movements and
            // balance are kept together; commit() has to come before t goes out of scope.
            Transaction t(*base);
            for (int i = 0; i < 1000; ++i) {
                base->Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_INC"),
                                       {{QStringLiteral("pnota_fiscal"), QStringLiteral("1")},
                                        {QStringLiteral("PCod_produto"), cod},
                                        {QStringLiteral("PQUANTIDADE"), QStringLiteral("0,1")}},
                                       Run::Action);
                // The receipt and the balance are two separate writes. Leaving this one out would
                // keep the balance at 0,3 while the receipts add up to 100.
                Soma_Saldo(*base, cod, Quantity::parse(u"0,1").value(), {Lancamento::Entrada});
            }
            t.commit();
        }
        // 300 + 1000 × 100 = 100300 thousandths. Adding 0.1 a thousand times in binary floating
        // point would leave a small error.
        QCOMPARE(saldo(), qint64(100300));
        // Reads the column as text, without Quantity rounding it, so any binary remainder in the
        // stored value would show.
        QCOMPARE(base->Abre_Consulta(QStringLiteral("SELECT Saldo_Atual FROM produtos"))
                     .first()
                     .text(u"Saldo_Atual"),
                 QStringLiteral("100,3"));
        QCOMPARE(Saldos_Divergentes(*base).count(), 0);
        // Lowers the balance with no withdrawal recorded, leaving 100299 against movements that
        // account for 100300, so the material is reported.
        Subtrai_Saldo(*base, cod, Quantity::parse(u"0,001").value(), {Lancamento::Retirada});
        QCOMPARE(saldo(), qint64(100299));
        QCOMPARE(Saldos_Divergentes(*base).count(), 1);
    }
};

QTEST_GUILESS_MAIN(TstQuantity)
#include "tst_quantity.moc"
