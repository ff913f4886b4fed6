// The import of materials, suppliers and employees from CSV files, on both engines: good
// files written whole through the registries' stored queries, bad ones changing nothing
// and naming every refused row by line and column.
#include "../data/Engines.h"
#include "exchange/Importa.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// First column of the first row as text, or an empty string when the query finds nothing.
QString Um(Database& b, const QString& sql)
{
    const Rows r = b.Abre_Consulta(sql);
    return r.found() ? r.first().value(r.fields().first()).toString() : QString();
}

// Flattens each problem to "line|column|reason", in the report's order, so one comparison covers
// the texts, their number and their order.
QStringList Problemas(const ImportReport& r)
{
    QStringList out;
    for (const ImportProblem& p : r.problems)
        out << QStringLiteral("%1|%2|%3").arg(p.line).arg(p.column, p.reason);
    return out;
}

} // namespace

// The base is declared after the folder and so destroyed before it; cleanup() also lets it go
// between tests.
class TestImport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Database> base;
    // Common to the tests; the dry run changes a copy, so the others still write.
    ImportOptions opcoes{QDate(2026, 12, 26), QStringLiteral("1"), false};

    // Opens an empty base on the engine of the current data row. It returns false instead of
    // skipping, because QSKIP leaves just the function it stands in and the test itself would go
    // on.
    bool abre()
    {
        QFETCH(QString, engine);
        base = novaBase(engine, dir);
        if (!base)
            return false;
        // The import refuses categories and units that are not registered, so the ones the files
        // use must exist first.
        for (const char* c : {"Limpeza", "Ferragens"})
            base->Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                   {{QStringLiteral("Pdescricao"), QString::fromLatin1(c)}},
                                   Run::Action);
        for (const char* u : {"UN", "KG"})
            base->Executa(QStringLiteral("INSERT INTO UNIDADE (unidade) VALUES (:u)"),
                          {{QStringLiteral("u"), QString::fromLatin1(u)}});
        return true;
    }
    QString conta(const char* tabela)
    {
        return Um(*base, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)));
    }

private slots:
    // Qt Test calls this after each data row, failed or skipped ones included, so no base stays
    // open into the next.
    void cleanup() { base.reset(); }

    void materials_data() { addEngineRows(); }
    void materials()
    {
        if (!abre())
            QSKIP("no PostgreSQL server");
        // A byte order mark, semicolons, accented titles and CRLF. In the second row the quoted
        // field holds a delimiter, a doubled quote and a trailing space, and is stored as Prego;
        // 2" with the space trimmed. Empty balance, minimum and barcode fields are accepted.
        const QByteArray csv =
            "\xEF\xBB\xBF"
            "Descrição;Categoria;Unidade;Saldo_Atual;Saldo_Min;Valor;Consumo;Código de barras\r\n"
            "Açúcar refinado;limpeza;UN;12,5;3;R$ 1.234,50;S;7891000100103\r\n"
            "\"Prego; 2\"\" \";Ferragens;KG;;;0,10;;\r\n";
        const ImportReport r = Importa(*base, ImportKind::Materiais, csv, opcoes);
        QVERIFY2(r.ok(), qPrintable(Descreve(r).join(u'\n') + r.fileError));
        QVERIFY(r.written);
        QCOMPARE(r.accepted(), 2);
        QCOMPARE(r.rows.at(1).line, 3);
        const Rows m = base->Abre_Consulta(QStringLiteral(
            "SELECT descricao, Categoria, unidade, Saldo_Atual, Saldo_Min, Valor, "
            "consumo, CODIGO_INTERNO, Data_Cadastro FROM produtos ORDER BY COD_MAT"));
        QCOMPARE(m.count(), 2);
        QCOMPARE(m.first().text(u"descricao"), QStringLiteral("Açúcar refinado"));
        // The category as the registry spells it.
        QCOMPARE(m.first().text(u"Categoria"), QStringLiteral("Limpeza"));
        QCOMPARE(m.first().quantity(u"Saldo_Atual")->text(), QStringLiteral("12,5"));
        // R$ 1.234,50 loses its symbol and thousands point and is kept as 123450 cents.
        QCOMPARE(m.first().money(u"Valor")->cents(), qint64(123450));
        QVERIFY(m.first().value(u"consumo").toBool());
        // The barcode column of the file goes into CODIGO_INTERNO.
        QCOMPARE(m.first().text(u"CODIGO_INTERNO"), QStringLiteral("7891000100103"));
        QCOMPARE(m[1].text(u"descricao"), QStringLiteral("Prego; 2\""));
        QCOMPARE(m[1].money(u"Valor")->cents(), qint64(10));
    }

    // A comma-separated file with decimal points, as saved under other settings.
    void commaSeparated_data() { addEngineRows(); }
    void commaSeparated()
    {
        if (!abre())
            QSKIP("no PostgreSQL server");
        // The delimiter is found from the file itself, since the options are the same as before.
        // The quotes keep 3,75 in one field, and that decimal comma is read next to the decimal
        // points of the other values.
        const QByteArray csv = "descricao,categoria,unidade,saldo_atual,valor\n"
                               "Lixa,Ferragens,UN,2.5,\"3,75\"\n"
                               "Luva,Limpeza,UN,1234.125,10.5\n";
        const ImportReport r = Importa(*base, ImportKind::Materiais, csv, opcoes);
        QVERIFY2(r.ok(), qPrintable(Descreve(r).join(u'\n') + r.fileError));
        // The point is a decimal one although three digits follow it: read as a thousands
        // separator it would give 1234125. The fraction .125 is exact in binary, so the doubles
        // compare equal.
        QCOMPARE(Um(*base, QStringLiteral("SELECT Saldo_Atual FROM produtos WHERE descricao = "
                                          "'Luva'"))
                     .toDouble(),
                 1234.125);
        const Rows v =
            base->Abre_Consulta(QStringLiteral("SELECT Valor FROM produtos ORDER BY COD_MAT"));
        // 3,75 gives 375 cents and 10.5 gives 1050.
        QCOMPARE(v.first().money(u"Valor")->cents(), qint64(375));
        QCOMPARE(v[1].money(u"Valor")->cents(), qint64(1050));
    }

    void badMaterials_data() { addEngineRows(); }
    void badMaterials()
    {
        if (!abre())
            QSKIP("no PostgreSQL server");
        base->Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                               {{QStringLiteral("Pdescricao"), QStringLiteral("CABO")},
                                {QStringLiteral("pconsumo"), false}},
                               Run::Action);
        const QByteArray csv = "descricao;categoria;unidade;saldo_atual;valor;consumo\n"
                               "Bom;Limpeza;UN;1;1;N\n"
                               "Sem unidade;Limpeza;XX;1;1;\n"
                               "Sem categoria;Nenhuma;UN;abc;1,2,3;talvez\n"
                               "cabo;Limpeza;UN;;;\n"
                               "Bom;Limpeza;UN;;;\n"
                               ";Limpeza;UN;;;\n";
        const ImportReport r = Importa(*base, ImportKind::Materiais, csv, opcoes);
        QVERIFY(!r.ok());
        QVERIFY(!r.written);
        QCOMPARE(Problemas(r), (QStringList{
                                   "3|unidade|a unidade \"XX\" não existe",
                                   "4|categoria|a categoria \"Nenhuma\" não existe",
                                   "4|saldo_atual|\"abc\" não é um número",
                                   "4|consumo|\"talvez\" não é Sim nem Não",
                                   "4|valor|\"1,2,3\" não é um valor",
                                   "5|descricao|\"cabo\" já está cadastrado",
                                   "6|descricao|\"Bom\" repete a linha 2",
                                   "7|descricao|vazio",
                               }));
        QCOMPARE(r.accepted(), 1);
        // The one material is the CABO registered above: the accepted row was not written either.
        QCOMPARE(conta("produtos"), QStringLiteral("1"));
    }

    void suppliers_data() { addEngineRows(); }
    void suppliers()
    {
        if (!abre())
            QSKIP("no PostgreSQL server");
        // The second number has 11 digits, a CPF, which the CNPJ column also takes. The state is
        // typed in small letters and stored in capitals.
        const QByteArray csv = "Razão Social;CNPJ;UF;Cidade\n"
                               "ACME LTDA;11.222.333/0001-81;sp;São Paulo\n"
                               "Beta ME;529.982.247-25;MG;BH\n";
        ImportReport r = Importa(*base, ImportKind::Fornecedores, csv, opcoes);
        QVERIFY2(r.ok(), qPrintable(Descreve(r).join(u'\n') + r.fileError));
        QCOMPARE(conta("fornecedor"), QStringLiteral("2"));
        QCOMPARE(Um(*base, QStringLiteral("SELECT UF FROM fornecedor WHERE razao = 'ACME LTDA'")),
                 QStringLiteral("SP"));

        const QByteArray ruim = "razao;cnpj;uf\n"
                                "Gama;11.222.333/0001-82;SP\n"
                                "Delta;11222333000181;SP\n"
                                "Epsilon;;ZZ\n"
                                "Zeta;45.723.174/0001-10;\n"
                                "Eta;45723174000110;\n";
        r = Importa(*base, ImportKind::Fornecedores, ruim, opcoes);
        QCOMPARE(Problemas(r),
                 (QStringList{
                     "2|cnpj|\"11.222.333/0001-82\" não é um CNPJ (ou CPF) válido: dígitos "
                     "verificadores",
                     "3|cnpj|o CNPJ 11222333000181 já está cadastrado",
                     "4|uf|o estado \"ZZ\" não existe",
                     "6|cnpj|o CNPJ 45723174000110 repete a linha 5",
                 }));
        QCOMPARE(conta("fornecedor"), QStringLiteral("2"));
    }

    void employees_data() { addEngineRows(); }
    void employees()
    {
        if (!abre())
            QSKIP("no PostgreSQL server");
        // The titles Matrícula and Nome here and cod_func and nome below lead to the same columns.
        // The missing occupation of Bruno is accepted.
        ImportReport r =
            Importa(*base, ImportKind::Funcionarios,
                    "Matrícula;Nome;Profissão\n10;Ana;Almoxarife\n11;Bruno;\n", opcoes);
        QVERIFY2(r.ok(), qPrintable(Descreve(r).join(u'\n') + r.fileError));
        QCOMPARE(conta("funcionario"), QStringLiteral("2"));
        r = Importa(*base, ImportKind::Funcionarios, "cod_func;nome\n12;Caio\n10;Outra\nx;Y\n",
                    opcoes);
        QCOMPARE(Problemas(r), (QStringList{"3|cod_func|a matrícula 10 já está cadastrada",
                                            "4|cod_func|\"x\" não é um número de matrícula"}));
        QCOMPARE(conta("funcionario"), QStringLiteral("2"));
    }

    // A dry run checks every row, the engine's own checks included, and writes nothing.
    void dryRun_data() { addEngineRows(); }
    void dryRun()
    {
        if (!abre())
            QSKIP("no PostgreSQL server");
        ImportOptions o = opcoes;
        o.dryRun = true;
        const ImportReport r =
            Importa(*base, ImportKind::Funcionarios, "cod_func;nome\n1;A\n2;B\n", o);
        QVERIFY(r.ok());
        // ok() is true for a dry run as well, so written is what tells whether the rows are in the
        // base.
        QVERIFY(!r.written);
        QCOMPARE(r.accepted(), 2);
        QCOMPARE(conta("funcionario"), QStringLiteral("0"));
    }

    // A row the engine refuses (beyond the checks) refuses the file: nothing stays.
    void engineRefusal()
    {
        // Runs on the file base alone, as the trigger below is written in SQLite's own syntax.
        base = Abre_Base_Teste(Cria_Base_Teste(dir.path(), QStringLiteral("e.mdb")));
        // The importer's checks know nothing of this rule, so the row for C passes them and fails
        // in the engine.
        base->Executa(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON funcionario WHEN "
                                     "NEW.nome = 'C' BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        const ImportReport r =
            Importa(*base, ImportKind::Funcionarios, "cod_func;nome\n1;A\n2;B\n3;C\n", opcoes);
        QVERIFY(!r.written);
        QCOMPARE(r.problems.size(), size_t(1));
        QCOMPARE(r.problems.front().line, 4);
        QVERIFY(r.problems.front().reason.contains(u"recusado"));
        // A and B come before the refused row and are acceptable to the engine, so a count of 0
        // shows that the file is stored as a whole or not at all.
        QCOMPARE(conta("funcionario"), QStringLiteral("0"));
    }

    // Faults of the file as a whole, given in fileError rather than as problems of single rows.
    // The expected text is the beginning of the message.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("erro");
        QTest::newRow("empty") << QByteArray() << "O arquivo está vazio.";
        QTest::newRow("header only")
            << QByteArray("nome;cod_func\n") << "O arquivo não tem nenhum registro.";
        // A column the import does not know refuses the file, rather than being passed over in
        // silence.
        QTest::newRow("unknown column") << QByteArray("cod_func;nome;salario\n1;A;3\n")
                                        << "Linha 1, coluna \"salario\": coluna desconhecida.";
        // The message gives the column's name without the underscore that the other headers here
        // have.
        QTest::newRow("missing column")
            << QByteArray("nome\nA\n") << "Linha 1: falta a coluna \"codfunc\".";
        QTest::newRow("open quote")
            << QByteArray("cod_func;nome\n1;A\n2;\"B\n3;C\n") << "Linha 3: ";
    }
    void badFiles()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, erro);
        base = Abre_Base_Teste(Cria_Base_Teste(dir.path(), QStringLiteral("f.mdb")));
        const ImportReport r = Importa(*base, ImportKind::Funcionarios, csv, opcoes);
        QVERIFY2(r.fileError.startsWith(erro), qPrintable(r.fileError));
        QCOMPARE(conta("funcionario"), QStringLiteral("0"));
    }

    // A file saved as Windows Latin-1 reads with its accents.
    void latin1()
    {
        // In Latin-1 the ã is the single byte E3, and followed by a plain "o" it is not valid
        // UTF-8. The name comes back right only if the reader notices this and decodes the file as
        // Latin-1.
        base = Abre_Base_Teste(Cria_Base_Teste(dir.path(), QStringLiteral("l.mdb")));
        const ImportReport r =
            Importa(*base, ImportKind::Funcionarios,
                    QStringLiteral("cod_func;nome\n1;João\n").toLatin1(), opcoes);
        QVERIFY(r.ok());
        QCOMPARE(Um(*base, QStringLiteral("SELECT nome FROM funcionario")), QStringLiteral("João"));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
