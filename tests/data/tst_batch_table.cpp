/*
 * Runs SQL against a temporary database to check the rows tarvo_lote yields, the types of their
 * values and the texts it refuses. The slots share one connection, opened once before the first of
 * them. Handwritten documents and the text a Lote builds both go through diferencas, which lets
 * SQLite compute the expected values. Where json_each can't serve as the yardstick, the slots
 * state exact results or a fragment of the error message instead.
 */
#include "data/Batch.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "support/TestData.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

// tarvo_lote, the program's reading of a document's lines on SQLite, against SQLite's own
// json_each and ->> on the same text: the same rows, in the same order, each value with the same
// type and value.
class TstBatchTable : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_ so that it is destroyed first: the connection closes before the
    // directory holding its file is removed. Null until initTestCase has run.
    std::unique_ptr<Database> base_;

    // Values that differ between the two readings, for every column; empty when they agree.
    QStringList diferencas(const QString& texto)
    {
        QStringList out;
        // A function name can't be a bound parameter, so it is put in with arg; the document
        // itself is bound.
        const auto contagem = [&](const QString& de) {
            return base_
                ->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM %1(:t)").arg(de),
                                {{QStringLiteral("t"), texto}})
                .first()
                .value(u"n")
                .toLongLong();
        };
        const qlonglong nossas = contagem(QStringLiteral("tarvo_lote"));
        const qlonglong deles = contagem(QStringLiteral("json_each"));
        // The join below drops a row that exists on one side only, so a missing or extra row shows
        // up just here.
        if (nossas != deles)
            out << QStringLiteral("%1 rows, json_each %2").arg(nossas).arg(deles);
        // One query per column, v0 to v9; arg replaces every %1, so i = 3 compares a.v3 with
        // b.value ->> 3. An index past the end of a row gives NULL there, and IS NOT counts two
        // NULLs as equal where <> would give NULL. The typeof test is needed because SQL holds 1
        // and 1.0 to be equal.
        for (int i = 0; i < 10; ++i) {
            const Rows r = base_->Abre_Consulta(
                QStringLiteral("SELECT a.ordem, typeof(a.v%1) AS t, quote(a.v%1) AS v, "
                               "typeof(b.value ->> %1) AS te, quote(b.value ->> %1) AS ve "
                               "FROM tarvo_lote(:t) a JOIN json_each(:t) b ON b.key = a.ordem "
                               "WHERE a.v%1 IS NOT b.value ->> %1 "
                               "OR typeof(a.v%1) <> typeof(b.value ->> %1)")
                    .arg(i),
                {{QStringLiteral("t"), texto}});
            // quote keeps the text '12' distinct from the integer 12 in the message. The last four
            // values go into a single arg call, so a percent sign inside one isn't taken for a
            // placeholder.
            for (const auto row : r)
                out << QStringLiteral("row %1 v%2: %3 %4, expected %5 %6")
                           .arg(row.text(u"ordem"))
                           .arg(i)
                           .arg(row.text(u"t"), row.text(u"v"), row.text(u"te"), row.text(u"ve"));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test slots, so none of them meets a null base_.
        QVERIFY(dir_.isValid());
        base_ = Abre_Base_Teste(Cria_Base_Teste(dir_.path()));
    }

    void comoJsonEach_data()
    {
        QTest::addColumn<QString>("texto");
        // 9007199254740993 is 2^53 + 1, which a detour through double would turn into ...992; the
        // other large value is the lowest a signed 64-bit integer holds.
        QTest::newRow("integers") << QStringLiteral(
            "[[1,-2,0],[9007199254740993,-9223372036854775808]]");
        QTest::newRow("reals") << QStringLiteral("[[1.5,-0.001,1E-7,123456789.125,1e300]]");
        QTest::newRow("integer too large for 64 bits")
            << QStringLiteral("[[92233720368547758070]]");
        QTest::newRow("texts") << QStringLiteral(
            "[[\"ENTRADA\",\"\",\"Ação \\\"x\\\"\",\"a\\\\b\\nc\",\"\\u00e9\\ud83d\\ude00\"]]");
        QTest::newRow("texts that look like numbers")
            << QStringLiteral("[[\"12\",\"1.5\",\" 7\"]]");
        QTest::newRow("true, false, null") << QStringLiteral("[[true,false,null]]");
        // Rows of one, zero and ten values: the unused columns must be NULL, and the last row
        // fills all ten.
        QTest::newRow("short and empty rows") << QStringLiteral("[[1],[],[1,2,3,4,5,6,7,8,9,10]]");
        QTest::newRow("no rows") << QStringLiteral("[]");
        QTest::newRow("nested values") << QStringLiteral("[[[1,2],{\"a\":1}]]");
        // For i = 8 the row is ,[9,-492000,"D9",1,false,0]; only the first row goes without the
        // leading comma.
        QString muitas = QStringLiteral("[");
        for (int i = 0; i < 400; ++i)
            muitas += QStringLiteral("%1[%2,%3,\"D%2\",%4,false,0]")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(i + 1)
                          .arg(i * 1000 - 500000)
                          .arg(i % 7);
        QTest::newRow("a long document") << muitas + u']';
    }
    void comoJsonEach()
    {
        QFETCH(QString, texto);
        const QStringList d = diferencas(texto);
        QVERIFY2(d.isEmpty(), qPrintable(d.join(u'\n')));
    }

    // The one difference: a whole number written with a fraction or an exponent is an integer
    // here, a real for ->>. A Lote writes whole numbers without either, so its rows read alike.
    void numeroInteiroComFracao()
    {
        const Rows r = base_->Abre_Consulta(
            QStringLiteral("SELECT group_concat(typeof(v0) || ' ' || v0, ',') AS v FROM "
                           "tarvo_lote('[[2.0],[1e3],[2.5]]')"));
        QCOMPARE(r.first().text(u"v"), QStringLiteral("integer 2,integer 1000,real 2.5"));
    }

    // What the save steps bind: every kind of value a Lote converts.
    void textoDeUmLote()
    {
        // Six columns land in v0 to v5, so v6 to v9 must be NULL in both readings. What is checked
        // is that the readings agree, not which value each conversion produced.
        Lote lote(base_->dialect(), {{QStringLiteral("cod"), ParamType::Int},
                                     {QStringLiteral("qtd"), ParamType::Number},
                                     {QStringLiteral("valor"), ParamType::Money},
                                     {QStringLiteral("data"), ParamType::Date},
                                     {QStringLiteral("ajuste"), ParamType::Flag},
                                     {QStringLiteral("doc"), ParamType::Text}});
        lote.linha({QStringLiteral("12"), QStringLiteral("1.234,567"), QStringLiteral("R$ 10,50"),
                    QDate(2026, 12, 26), true, QStringLiteral("NF 1")});
        // The same columns given other kinds of input: a number where the first line had a string,
        // a null date and a null string.
        lote.linha({7, QStringLiteral("2"), 0, QVariant(), false, QString()});
        lote.linha({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        const QStringList d = diferencas(lote.texto());
        QVERIFY2(d.isEmpty(), qPrintable(d.join(u'\n')));
    }

    // One statement reading two documents, and the same text read again after others: each
    // reading has its own rows (the text is kept for the next statement of a save).
    void textosDiferentesNaMesmaConexao()
    {
        // :a is bound once and read twice; rows mixed up between texts would show, for instance,
        // as 4,5,6 in a2.
        const Rows r = base_->Abre_Consulta(
            QStringLiteral("SELECT (SELECT group_concat(v0, ',') FROM tarvo_lote(:a)) AS a, "
                           "(SELECT group_concat(v0, ',') FROM tarvo_lote(:b)) AS b, "
                           "(SELECT group_concat(v0, ',') FROM tarvo_lote(:c)) AS c, "
                           "(SELECT group_concat(v0, ',') FROM tarvo_lote(:a)) AS a2"),
            {{QStringLiteral("a"), QStringLiteral("[[1],[2]]")},
             {QStringLiteral("b"), QStringLiteral("[[3]]")},
             {QStringLiteral("c"), QStringLiteral("[[4],[5],[6]]")}});
        QCOMPARE(r.first().text(u"a"), QStringLiteral("1,2"));
        QCOMPARE(r.first().text(u"b"), QStringLiteral("3"));
        QCOMPARE(r.first().text(u"c"), QStringLiteral("4,5,6"));
        QCOMPARE(r.first().text(u"a2"), QStringLiteral("1,2"));
    }

    // A text too long to be kept is read whole by each statement.
    void textoLongoLidoDeNovo()
    {
        QString texto = QStringLiteral("[");
        for (int i = 0; i < 20000; ++i)
            texto += QStringLiteral("%1[%2,\"Documento %2\"]").arg(i ? "," : "").arg(i);
        texto += u']';
        // Guards the premise of the test: 20000 rows come to 497781 characters, well over this
        // bound.
        QVERIFY(texto.size() > 256 * 1024);
        for (int vez = 0; vez < 2; ++vez) {
            // iguais adds 1 for each row whose v1 matches its own v0, so values shifted between
            // rows lower the count even when the sum is right.
            const Rows r = base_->Abre_Consulta(
                QStringLiteral("SELECT count(*) AS n, sum(v0) AS s, max(ordem) AS m, "
                               "sum(v1 = 'Documento ' || v0) AS iguais FROM tarvo_lote(:t)"),
                {{QStringLiteral("t"), texto}});
            QCOMPARE(r.first().value(u"n").toLongLong(), 20000);
            QCOMPARE(r.first().value(u"s").toLongLong(), 19999LL * 20000 / 2);
            QCOMPARE(r.first().value(u"m").toLongLong(), 19999);
            QCOMPARE(r.first().value(u"iguais").toLongLong(), 20000);
        }
    }

    void recusa_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("erro");
        const QString uso = QStringLiteral("SELECT count(*) FROM tarvo_lote(:t)");
        QTest::newRow("not JSON") << uso << QStringLiteral("[[1],")
                                  << QStringLiteral("não é uma lista JSON");
        QTest::newRow("not a list")
            << uso << QStringLiteral("{\"a\":1}") << QStringLiteral("não é uma lista JSON");
        QTest::newRow("too many values") << uso << QStringLiteral("[[1,2,3,4,5,6,7,8,9,10,11]]")
                                         << QStringLiteral("mais de 10 valores");
        // The null QString tells recusa to run the statement without binding :t; an empty but
        // non-null string would be bound.
        QTest::newRow("no text") << QStringLiteral("SELECT count(*) FROM tarvo_lote") << QString()
                                 << QStringLiteral("falta o lote");
        QTest::newRow("not a table of the file")
            << QStringLiteral("CREATE VIRTUAL TABLE t USING tarvo_lote") << QString()
            << QStringLiteral("tarvo_lote");
    }
    void recusa()
    {
        QFETCH(QString, sql);
        QFETCH(QString, texto);
        QFETCH(QString, erro);
        try {
            if (texto.isNull())
                base_->Executa(sql);
            else
                base_->Abre_Consulta(sql, {{QStringLiteral("t"), texto}});
            // Reached only when the statement raised no error; QFAIL records the failure and
            // leaves the slot.
            QFAIL("accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.texto().contains(erro), qPrintable(e.texto()));
        }
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstBatchTable)
#include "tst_batch_table.moc"
