/*
 * Covers the two steps that prepare a stored query: turning a loosely typed value into the variant
 * type its parameter calls for, and replacing :name placeholders with positional ones for SQLite
 * and PostgreSQL. Each test slot takes its rows from the slot of the same name ending in _data,
 * which Qt Test runs first. Accepted values are compared by nullness, then type, then content;
 * refused ones must raise a DbError that names the parameter and quotes the value. The rewriting
 * runs twice on the same SQL, once per engine, with one type lookup.
 */
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Money.h"
#include "data/NamedParams.h"
#include "data/ParamConversion.h"

#include <QDate>
#include <QtTest>

// The values screens hand to stored queries, converted as the original engine did; no database.
class TstParamConversion : public QObject {
    Q_OBJECT

private slots:
    void converte_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QVariant>("esperado");
        // The parameter type travels through the test table as a plain int, and converte() casts
        // it back to ParamType.
        const int text = int(ParamType::Text), whole = int(ParamType::Int),
                  number = int(ParamType::Number), money = int(ParamType::Money),
                  date = int(ParamType::Date), flag = int(ParamType::Flag);
        QTest::newRow("text kept as typed") << QVariant(" a b ") << text << QVariant(" a b ");
        // For Text an empty string stays a value, distinct from NULL; for Int, a text of blanks
        // becomes NULL, as the row "empty number is NULL" shows.
        QTest::newRow("empty text is text") << QVariant("") << text << QVariant("");
        QTest::newRow("unset is NULL") << QVariant() << whole << QVariant();
        QTest::newRow("empty number is NULL") << QVariant("  ") << whole << QVariant();
        QTest::newRow("whole number") << QVariant(" 42 ") << whole << QVariant(qlonglong(42));
        // A written fraction is accepted for a whole number as long as it is zero: 7,00 gives 7,
        // while recusa_data() has 1,5 refused.
        QTest::newRow("whole with zero fraction")
            << QVariant("7,00") << whole << QVariant(qlonglong(7));
        // The point groups thousands, so 1.234 is 1234 and not a fraction to be refused.
        QTest::newRow("whole with thousands")
            << QVariant("1.234") << whole << QVariant(qlonglong(1234));
        QTest::newRow("int stays int") << QVariant(9) << whole << QVariant(qlonglong(9));
        QTest::newRow("flag as int") << QVariant(true) << whole << QVariant(qlonglong(1));
        QTest::newRow("quantity") << QVariant("12,5") << number << QVariant(12.5);
        QTest::newRow("quantity with thousands")
            << QVariant("1.234,5") << number << QVariant(1234.5);
        QTest::newRow("negative quantity") << QVariant("-3,25") << number << QVariant(-3.25);
        // Money converts to a 64-bit count of cents: R$ 1.234,50 is 1234.50, and times 100 that is
        // 123450.
        QTest::newRow("money") << QVariant("R$ 1.234,50") << money << QVariant(qlonglong(123450));
        QTest::newRow("money without symbol")
            << QVariant("0,05") << money << QVariant(qlonglong(5));
        // Brackets mark a negative amount, so (R$ 3,00) gives -300.
        QTest::newRow("money in brackets")
            << QVariant("(R$ 3,00)") << money << QVariant(qlonglong(-300));
        // 0,125 is 12.5 cents, exactly halfway; the even neighbour is 12, where rounding half up
        // would give 13.
        QTest::newRow("money rounds half to even")
            << QVariant("0,125") << money << QVariant(qlonglong(12));
        // A bare integer counts whole currency units, hence 12 becomes 1200 cents. A Money value
        // already carries its cents and must not be multiplied again, as the Money rows below
        // check.
        QTest::newRow("money from a whole number")
            << QVariant(12) << money << QVariant(qlonglong(1200));
        // As doubles, 0.1 + 0.2 is slightly more than 0.3, and the excess must vanish in the
        // rounding to 30 cents.
        QTest::newRow("money from a double")
            << QVariant(0.1 + 0.2) << money << QVariant(qlonglong(30));
        // 99999999999 does not fit in 32 bits, so this row fails if any step narrows the count of
        // cents.
        QTest::newRow("money as Money, in cents")
            << QVariant::fromValue(Money::fromCents(99999999999)) << money
            << QVariant(qlonglong(99999999999));
        QTest::newRow("negative Money")
            << QVariant::fromValue(Money::fromCents(-5)) << money << QVariant(qlonglong(-5));
        // The day comes first: 05/01/2026 is 5 January, not 1 May.
        QTest::newRow("date") << QVariant("05/01/2026") << date << QVariant(QDate(2026, 1, 5));
        QTest::newRow("date as a date")
            << QVariant(QDate(2026, 2, 3)) << date << QVariant(QDate(2026, 2, 3));
        QTest::newRow("flag -1") << QVariant("-1") << flag << QVariant(true);
        QTest::newRow("flag Verdadeiro") << QVariant("Verdadeiro") << flag << QVariant(true);
        QTest::newRow("flag não") << QVariant("não") << flag << QVariant(false);
        QTest::newRow("flag from a number") << QVariant(0) << flag << QVariant(false);
    }
    void converte()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, tipo);
        QFETCH(QVariant, esperado);
        const QVariant v = ParamConversion::convert(QStringLiteral("p"), valor, ParamType(tipo));
        // Nullness is settled first, and type and content are skipped for NULL, because the
        // expected QVariant() has no type to compare with.
        QCOMPARE(v.isNull(), esperado.isNull());
        if (!esperado.isNull()) {
            // QVariant equality converts between numeric types, so an int 9 would equal a
            // qlonglong 9; comparing the type ids catches a result of the wrong type.
            QCOMPARE(v.typeId(), esperado.typeId());
            QCOMPARE(v, esperado);
        }
    }

    void recusa_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("tipo");
        QTest::newRow("letters for a number") << QVariant("12a") << int(ParamType::Int);
        QTest::newRow("fraction for a whole number") << QVariant("1,5") << int(ParamType::Int);
        QTest::newRow("two decimal commas") << QVariant("12,5,3") << int(ParamType::Number);
        QTest::newRow("money in words") << QVariant("doze reais") << int(ParamType::Money);
        // The text has the right shape but names no calendar day, so checking the pattern alone
        // would let it through.
        QTest::newRow("day 31 of February") << QVariant("31/02/2026") << int(ParamType::Date);
        QTest::newRow("date in ISO order") << QVariant("2026-01-05") << int(ParamType::Date);
        QTest::newRow("flag talvez") << QVariant("talvez") << int(ParamType::Flag);
    }
    void recusa()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, tipo);
        try {
            ParamConversion::convert(QStringLiteral("pvalor"), valor, ParamType(tipo));
            // Reached only when convert() returns normally; QFAIL records the failure and leaves
            // the slot.
            QFAIL("converted");
        } catch (const DbError& e) {
            // The same number is expected for every refused row, whichever type was asked for.
            QCOMPARE(e.numero(), QStringLiteral("3464"));
            QVERIFY2(e.mensagem().contains(QStringLiteral("pvalor")), qPrintable(e.texto()));
            QVERIFY2(e.mensagem().contains(valor.toString()), qPrintable(e.texto()));
        }
    }

    void nomesReescritos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QStringList>("nomes");
        // The lookup knows a type for pcod and none for outro, so PostgreSQL gets a CAST around
        // the first only, and SQLite gets a bare ? for both. The names are listed in the order of
        // their question marks, which is the order the values must be bound in.
        QTest::newRow("two names, one typed")
            << "SELECT * FROM t WHERE a = :pcod AND b = :outro"
            << "SELECT * FROM t WHERE a = ? AND b = ?"
            << "SELECT * FROM t WHERE a = CAST(? AS bigint) AND b = ?"
            << QStringList{"pcod", "outro"};
        // Colons in a text, a quoted identifier, a -- comment or a :: cast start no placeholder.
        // The comment ends at the line break, so :pcod after it is still found.
        QTest::newRow("quotes, comments and casts untouched")
            << "SELECT ':x', \"a:b\" FROM t -- :y\nWHERE c::text = :pcod"
            << "SELECT ':x', \"a:b\" FROM t -- :y\nWHERE c::text = ?"
            << "SELECT ':x', \"a:b\" FROM t -- :y\nWHERE c::text = CAST(? AS bigint)"
            << QStringList{"pcod"};
        // The doubled quote is an escaped one, so the text runs on to the quote after :no and that
        // name is left alone.
        QTest::newRow("doubled quote inside a text")
            << "SELECT 'it''s :no' WHERE x = :pcod"
            << "SELECT 'it''s :no' WHERE x = ?"
            << "SELECT 'it''s :no' WHERE x = CAST(? AS bigint)" << QStringList{"pcod"};
    }
    void nomesReescritos()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QStringList, nomes);
        // Returning nullopt says the type is unknown, and the placeholder is then written without
        // a cast.
        const auto tipo = [](const QString& nome) -> std::optional<ParamType> {
            if (nome == u"pcod")
                return ParamType::Int;
            return std::nullopt;
        };
        const auto lite = NamedParams::rewrite(sql, Dialect(Engine::SQLite), tipo);
        QCOMPARE(lite.sql, sqlite);
        QCOMPARE(lite.names, nomes);
        const auto pg = NamedParams::rewrite(sql, Dialect(Engine::PostgreSQL), tipo);
        QCOMPARE(pg.sql, postgres);
        QCOMPARE(pg.names, nomes);
    }
};

QTEST_GUILESS_MAIN(TstParamConversion)
#include "tst_paramconversion.moc"
