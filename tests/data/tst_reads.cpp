// The typed reads of a row (money in cents, exact quantities) and the named reads
// the screens fill their lists from, on a real data file.
#include "data/Lookups.h"
#include "support/TestData.h"

#include <QTemporaryDir>
#include <QTest>

class TestReads : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so the base is closed by the time the
    // temporary folder is removed.
    std::unique_ptr<Database> base;

    // Evaluates one SQL expression and returns it as a single row with the column v. The
    // expression is pasted into the statement, so the rows that mean a text must bring their own
    // single quotes.
    Rows Um(const QString& expressao)
    {
        return base->Abre_Consulta(QStringLiteral("SELECT ") + expressao + QStringLiteral(" AS v"));
    }

private slots:
    void init()
    {
        // Qt Test calls init() before every data row, and the file name depends only on the
        // function, so the rows of one function reuse a name. Each must still start on a fresh
        // base: materialRead() inserts its materials every time and expects codes from 1.
        base = Abre_Base_Teste(Cria_Base_Teste(
            dir.path(), QStringLiteral("%1.mdb").arg(QTest::currentTestFunction())));
    }
    // Closes the base before the next init() asks for a file that may have the same name.
    void cleanup() { base.reset(); }

    void money_data()
    {
        QTest::addColumn<QString>("expressao");
        QTest::addColumn<qint64>("centavos");
        // No double equals 1234.57 exactly, so the cents must be rounded to the nearest, not cut
        // off.
        QTest::newRow("a double that is not exact in binary") << "1234.57" << qint64(123457);
        QTest::newRow("a tenth") << "0.1" << qint64(10);
        QTest::newRow("a whole number") << "7" << qint64(700);
        QTest::newRow("negative") << "-3.25" << qint64(-325);
        // 234.5 cents is halfway and goes to the even 234. The double nearest to 2.345 lies
        // slightly above it, so rounding the binary value would give 235; the decision has to rest
        // on the decimal form.
        QTest::newRow("a fraction of a cent rounds half to even") << "2.345" << qint64(234);
        // A stored text may take either form: in '12.5' the point is the decimal mark, giving 1250
        // cents, while in 'R$ 1.234,50' the comma is and the point groups thousands.
        QTest::newRow("a text with a point") << "'12.5'" << qint64(1250);
        QTest::newRow("a text as typed") << "'R$ 1.234,50'" << qint64(123450);
    }
    void money()
    {
        QFETCH(QString, expressao);
        QFETCH(qint64, centavos);
        const auto m = Um(expressao).first().money(u"v");
        QVERIFY(m);
        QCOMPARE(m->cents(), centavos);
    }

    void moneyOfNothing_data()
    {
        QTest::addColumn<QString>("expressao");
        QTest::newRow("null") << "NULL";
        QTest::newRow("a word") << "'abc'";
        QTest::newRow("empty text") << "''";
    }
    void moneyOfNothing()
    {
        QFETCH(QString, expressao);
        // Both typed reads return no value here instead of zero, so a caller can tell a missing
        // amount from 0. Quantity::fromValue() differs: it turns a null variant into zero.
        QVERIFY(!Um(expressao).first().money(u"v"));
        QVERIFY(!Um(expressao).first().quantity(u"v"));
    }

    void quantity_data()
    {
        QTest::addColumn<QString>("expressao");
        QTest::addColumn<qint64>("milesimos");
        QTest::newRow("twelve and a half") << "12.5" << qint64(12500);
        QTest::newRow("three decimals") << "0.125" << qint64(125);
        // The engine does this sum in binary and gets a little over 0.3; reading it must still
        // give exactly 300 thousandths.
        QTest::newRow("a sum that binary gets wrong") << "0.1 + 0.2" << qint64(300);
        QTest::newRow("whole") << "40" << qint64(40000);
        QTest::newRow("negative") << "-2.4" << qint64(-2400);
    }
    void quantity()
    {
        QFETCH(QString, expressao);
        QFETCH(qint64, milesimos);
        const auto q = Um(expressao).first().quantity(u"v");
        QVERIFY(q);
        QCOMPARE(q->thousandths(), milesimos);
    }

    // A material's value and balance as the registry stores them read back exactly.
    void storedMaterial()
    {
        // The values go in as a screen would type them, with comma, currency sign and thousands
        // point, and are read back as numbers below.
        base->Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                               {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                                {QStringLiteral("pfunc"), QStringLiteral("1")},
                                {QStringLiteral("Pdescricao"), QStringLiteral("PREGO")},
                                {QStringLiteral("pSaldo_Atual"), QStringLiteral("12,5")},
                                {QStringLiteral("pconsumo"), false},
                                {QStringLiteral("pvalor"), QStringLiteral("R$ 1.234,57")}},
                               Run::Action);
        const Rows r =
            base->Abre_Consulta(QStringLiteral("SELECT Valor, Saldo_Atual FROM produtos"));
        QCOMPARE(r.first().money(u"Valor")->cents(), qint64(123457));
        QCOMPARE(r.first().quantity(u"Saldo_Atual")->text(), QStringLiteral("12,5"));
    }

    void namedLists()
    {
        // The names are inserted out of alphabetical order so that the sorting shows: Escritório
        // goes in last and must come out first. The accent is why they are read as UTF-8.
        for (const char* nome : {"Limpeza", "Ferragens", "Escritório"})
            base->Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                   {{QStringLiteral("Pdescricao"), QString::fromUtf8(nome)}},
                                   Run::Action);
        QCOMPARE(Nomes_Categorias(*base), (QStringList{"Escritório", "Ferragens", "Limpeza"}));

        // Removes any units the new base came with, since the comparison below expects exactly the
        // three inserted here.
        base->Executa(QStringLiteral("DELETE FROM UNIDADE"));
        for (const char* sigla : {"UN", "KG", "CX"})
            base->Executa(QStringLiteral("INSERT INTO UNIDADE (unidade) VALUES (:u)"),
                          {{QStringLiteral("u"), QString::fromLatin1(sigla)}});
        QCOMPARE(Siglas_Unidades(*base),
                 (QStringList{"UN", "KG", "CX"})); // as the table lists them

        for (const auto& [cod, nome] : {std::pair{"7", "ZULEICA"}, {"3", "MARIA"}, {"5", "ANA"}})
            base->Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                                   {{QStringLiteral("Pcod"), QString::fromLatin1(cod)},
                                    {QStringLiteral("pNome"), QString::fromLatin1(nome)}},
                                   Run::Action);
        // Inserted with codes 7, 3 and 5, the employees come back as 3, 5 and 7: the list follows
        // the code, neither the order of insertion nor the name.
        const auto func = Nomes_Funcionarios(*base);
        QCOMPARE(int(func.size()), 3);
        // In the order stored, not by name.
        QCOMPARE(func[0].nome, QStringLiteral("MARIA"));
        QCOMPARE(func[1].nome, QStringLiteral("ANA"));
        QCOMPARE(func[2].nome, QStringLiteral("ZULEICA"));
    }

    // A scanned or typed code names a material by its code or its CODIGO_INTERNO.
    void materialRead_data()
    {
        QTest::addColumn<QString>("lido");
        QTest::addColumn<QString>("codigo");
        // Material 2 is ARRUELA, while PARAFUSO, material 3, has 2 as its internal code. The
        // material's own code takes precedence, so the answer is 2 and not 3.
        QTest::newRow("a code before another's internal code alike") << "2"
                                                                     << "2";
        QTest::newRow("the code with spaces") << " 1 "
                                              << "1";
        // Thirteen digits exceed a 32-bit integer, so trying the text as a material code must not
        // stop the search before the internal codes are looked at.
        QTest::newRow("an internal code (EAN-13)") << "7891000100103"
                                                   << "2";
        QTest::newRow("an internal code with letters") << "AB-12"
                                                       << "1";
        // Only codes 1 to 6 exist, so 99 is found as the internal code of SERRA, material 6.
        QTest::newRow("an internal code where no material has that code") << "99"
                                                                          << "6";
        // LIXA and LIMA, materials 4 and 5, share DUP; taking the lowest code keeps the answer
        // independent of the order in which rows are returned.
        QTest::newRow("shared internal code: lowest") << "DUP"
                                                      << "4";
        // Nothing found is reported as an empty string, the same answer a blank entry gets in the
        // next row.
        QTest::newRow("nothing") << "555"
                                 << "";
        QTest::newRow("empty") << "  "
                               << "";
        // As a LIKE pattern AB% would match AB-12; the text must be compared literally.
        QTest::newRow("a wildcard is no wildcard") << "AB%"
                                                   << "";
    }
    void materialRead()
    {
        QFETCH(QString, lido);
        QFETCH(QString, codigo);
        // The expected codes depend on this order: the fresh base numbers the materials from 1 for
        // PREGO to 6 for SERRA. Inserting one in the middle would shift the codes the rows expect.
        for (const auto& [descricao, interno] : {std::pair{"PREGO", "AB-12"},
                                                 {"ARRUELA", "7891000100103"},
                                                 {"PARAFUSO", "2"},
                                                 {"LIXA", "DUP"},
                                                 {"LIMA", "DUP"},
                                                 {"SERRA", "99"}})
            base->Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                                   {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                                    {QStringLiteral("Pdescricao"), QString::fromUtf8(descricao)},
                                    {QStringLiteral("pCODIGO_INTERNO"), QString::fromUtf8(interno)},
                                    {QStringLiteral("pconsumo"), false}},
                                   Run::Action);
        QCOMPARE(Busca_Material_Lido(*base, lido), codigo);
    }

    void loginReads()
    {
        QCOMPARE(Usuarios(*base), QStringList{QStringLiteral("ADMIN")});
        // Adds a row whose login is NULL; the list must leave it out and still hold ADMIN alone.
        base->Executa(QStringLiteral("INSERT INTO Passwords (Usuario, Nome_Usuario, Nivel) "
                                     "VALUES (NULL, 'sem nome', 'Usuario')"));
        QCOMPARE(Usuarios(*base), QStringList{QStringLiteral("ADMIN")});
        // Comparing with a filled optional demands that the setting exists and is false; an absent
        // one would not pass.
        QCOMPARE(Config_Login(*base), std::optional<bool>(false));
        QCOMPARE(Dicas_Proxima(*base), std::optional<bool>(true));
        // With the table emptied the read must give nullopt, which keeps "nothing stored" apart
        // from a stored false.
        base->Executa(QStringLiteral("DELETE FROM tab_dicas"));
        QCOMPARE(Dicas_Proxima(*base), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestReads)
#include "tst_reads.moc"
