// The reports on real data: rows streamed from the report connection, the order
// document's header and edge cases, and the PDFs the engine writes.
#include "ReportTest.h"

#include "data/Catalogue.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/Engines.h"
#include "reports/ReportDocument.h"
#include "reports/Reports.h"
#include "reports/SqlReportData.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <numeric>
#include <sqlite3.h>

using namespace ReportTest;

namespace {

const QDate Hoje(2026, 12, 22);

QStringList Textos(const ReportPage& p)
{
    QStringList out;
    for (const PlacedText& t : p.texts)
        out << t.text;
    return out;
}

// The texts of one column of a page, top to bottom.
QStringList Coluna(const ReportPage& p, int left)
{
    std::vector<const PlacedText*> found;
    for (const PlacedText& t : p.texts)
        if (t.rect.left() == left)
            found.push_back(&t);
    std::stable_sort(found.begin(), found.end(),
                     [](auto* a, auto* b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (auto* t : found)
        out << t->text;
    return out;
}

// The copies of report rows open on the connection, each with the statement that takes it away
// under the report reading it (its next read fails): on SQLite the temporary databases attached
// and the TEMP tables, on PostgreSQL the cursors.
std::vector<std::pair<QString, QString>> Copias_E_Remocao(Database& db)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    QSqlQuery q(db.connection());
    q.exec(sqlite ? QStringLiteral("SELECT name, 'DETACH DATABASE \"' || name || '\"' FROM "
                                   "pragma_database_list WHERE name NOT IN ('main', 'temp') "
                                   "UNION ALL SELECT name, 'DROP TABLE temp.\"' || name || '\"' "
                                   "FROM sqlite_temp_master WHERE type = 'table'")
                  : QStringLiteral("SELECT name, 'CLOSE ' || name FROM pg_cursors"));
    std::vector<std::pair<QString, QString>> out;
    while (q.next())
        out.emplace_back(q.value(0).toString(), q.value(1).toString());
    return out;
}

QStringList Copias(Database& db)
{
    QStringList out;
    for (const auto& [nome, remove] : Copias_E_Remocao(db))
        out << nome;
    return out;
}

void Apaga_Copias(Database& db)
{
    for (const auto& [nome, remove] : Copias_E_Remocao(db))
        QSqlQuery(db.connection()).exec(remove);
}

// The materials of the report's rows in a PDF's text, in order.
QStringList Materiais_Pdf(const QString& texto)
{
    static const QRegularExpression nome(
        QStringLiteral("\\b(Item \\d{4}|Gravado durante \\d+|Zz depois \\d+)\\b"));
    QStringList out;
    for (const QRegularExpressionMatch& m : nome.globalMatch(texto))
        out << m.captured(1);
    return out;
}

} // namespace

class TestReportData : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    bool abre(bool demo = false)
    {
        QFETCH(QString, engine);
        db = novaBase(engine, dir, demo);
        return bool(db);
    }

private slots:
    void cleanup() { db.reset(); }

    // Pages read their rows alone: on from the last read, or anywhere by offset.
    void linhasPorPagina_data() { addEngineRows(); }
    void linhasPorPagina()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        Transaction t(*db);
        for (int i = 0; i < 250; ++i)
            Material(*db, QStringLiteral("Item %1").arg(249 - i, 3, 10, QChar(u'0')));
        t.commit();
        SqlReportData dados(*db, QStringLiteral("Sp_Produto_Ordenado"));
        QCOMPARE(dados.count(), 250);
        QVERIFY(dados.fields().contains(QStringLiteral("DESCRICAO"), Qt::CaseInsensitive));
        const int d = int(dados.fields().indexOf(QRegularExpression("(?i)^descricao$")));
        QVERIFY(d >= 0);
        auto primeiras = dados.read(0, 100);
        auto seguintes = dados.read(100, 100);
        auto fim = dados.read(200, 100);
        QCOMPARE(primeiras.size(), size_t(100));
        QCOMPARE(fim.size(), size_t(50));
        QCOMPARE(primeiras[0][d].toString(), QString("Item 000"));
        QCOMPARE(seguintes[0][d].toString(), QString("Item 100"));
        QCOMPARE(fim[49][d].toString(), QString("Item 249"));
        const auto meio = dados.read(37, 3);
        QCOMPARE(meio.size(), size_t(3));
        QCOMPARE(meio[2][d].toString(), QString("Item 039"));
        dados.release();
        QCOMPARE(dados.read(248, 10).size(), size_t(2));
    }

    // The names, the count and the rows asked for in any order, the count amid a read too:
    // every row comes, once, in order (on PostgreSQL the count's statement must not end the
    // cursor that the names or a read left open).
    void camposContagemELinhasEmQualquerOrdem_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("passos"); // f fields, c count, r the next 10 rows
        for (const char* engine : {"sqlite", "postgres"})
            for (const char* passos : {"fcr", "cfr", "frcr", "rfcr", "rcfr", "frrcfr"})
                QTest::addRow("%s %s", engine, passos)
                    << QString::fromLatin1(engine) << QString::fromLatin1(passos);
    }
    void camposContagemELinhasEmQualquerOrdem()
    {
        QFETCH(QString, passos);
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        Transaction t(*db);
        for (int i = 0; i < 45; ++i)
            Material(*db, QStringLiteral("Item %1").arg(i, 2, 10, QChar(u'0')));
        t.commit();
        SqlReportData dados(*db, QStringLiteral("Sp_Produto_Ordenado"));
        std::vector<QVariantList> lidas;
        const auto le = [&](int n) {
            for (QVariantList& r : dados.read(int(lidas.size()), n))
                lidas.push_back(std::move(r));
        };
        try {
            for (const QChar passo : passos) {
                if (passo == u'f')
                    QVERIFY(dados.fields().size() >= 6);
                else if (passo == u'c')
                    QCOMPARE(dados.count(), 45);
                else
                    le(10);
            }
            le(100);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.texto()));
        }
        const int d = int(dados.fields().indexOf(QRegularExpression("(?i)^descricao$")));
        QVERIFY(d >= 0);
        QCOMPARE(lidas.size(), size_t(45));
        for (int i = 0; i < 45; ++i)
            QCOMPARE(lidas[size_t(i)].value(d).toString(),
                     QStringLiteral("Item %1").arg(i, 2, 10, QChar(u'0')));
    }

    // The materials list on several pages: every material once, by description, the
    // page count the same on every page.
    void materiaisEmVariasPaginas()
    {
        db = novaBase(QStringLiteral("sqlite"), dir);
        Transaction t(*db);
        for (int i = 0; i < 140; ++i)
            Material(*db, QStringLiteral("Produto %1").arg(139 - i, 3, 10, QChar(u'0')),
                     i % 7 ? QVariant(i * 1.5) : QVariant());
        t.commit();
        ReportDocument doc(Relatorio_Produtos(*db), Hoje);
        QCOMPARE(doc.rowCount(), 140);
        QVERIFY(doc.pageCount() >= 3);
        QStringList todos;
        for (int i = 0; i < doc.pageCount(); ++i) {
            const ReportPage p = doc.page(i);
            QStringList col = Coluna(p, 1035);
            QCOMPARE(col.takeFirst(), QString("DESCRICAO:"));
            todos << col;
            QCOMPARE(Coluna(p, 10158), QStringList{QString::number(doc.pageCount())});
            QCOMPARE(Textos(p).contains("Relatório de Materiais"), i == 0);
        }
        QCOMPARE(todos.size(), 140);
        QCOMPARE(todos.first(), QString("Produto 000"));
        QVERIFY(std::is_sorted(todos.begin(), todos.end()));
    }

    void pedido_data() { addEngineRows(); }
    // A quotation and a purchase: the type text, the header values, the lines in order.
    void pedido()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        Fornecedor(*db, QStringLiteral("Papelaria Central"));
        Material(*db, QStringLiteral("Caneta azul"));
        Material(*db, QStringLiteral("Lápis preto"));
        Pedido cotacao{7, 1, true};
        Linha(*db, cotacao, 2, QStringLiteral("12,5"));
        Linha(*db, cotacao, 1, QStringLiteral("3"));
        Pedido compra{8, 1, false, QVariant(), QVariant(), QVariant(), QVariant()};
        Linha(*db, compra, 1, QStringLiteral("1"));

        ReportDocument c(Relatorio_Pedido(*db, QStringLiteral(" 7 ")), Hoje);
        QCOMPARE(c.pageCount(), 1);
        ReportPage p = c.page(0);
        QCOMPARE(Coluna(p, 5265), QStringList{"Orcamento"});
        QCOMPARE(Coluna(p, 10545), QStringList{"7"});
        QCOMPARE(Coluna(p, 9465), QStringList{"20/12/2026"});
        QCOMPARE(Coluna(p, 120), QStringList({"A(O)", "Papelaria Central"}));
        QCOMPARE(Coluna(p, 150), QStringList({"QTD", "12,5", "3"}));
        QCOMPARE(Coluna(p, 765), QStringList({"UN", "UN"}));
        QCOMPARE(Coluna(p, 1350), QStringList({"Lápis preto", "Caneta azul"}));
        QCOMPARE(Coluna(p, 6270), QStringList({"30 dias", "15 dias", "5%", "Marta"}));

        ReportDocument v(Relatorio_Pedido(*db, QStringLiteral("8")), Hoje);
        p = v.page(0);
        QCOMPARE(Coluna(p, 5265), QStringList{"Compra"});
        // Null payment terms, delivery, IPI and requester: the captions alone.
        QCOMPARE(Coluna(p, 6270), QStringList{});
        QVERIFY(Textos(p).contains("Condição de Pagamento:"));
        QVERIFY(Textos(p).contains("Solicitante:"));
    }

    void nuloImprimeVazio_data() { addEngineRows(); }
    // A database NULL in a text, number or date field prints nothing there in every report
    // (the numeric columns' nulls come typed from the engine).
    void nuloImprimeVazio()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        Fornecedor(*db, QStringLiteral("Papelaria Central"));
        Material(*db, QStringLiteral("Caneta azul"));
        Funcionario(*db, 1000, QStringLiteral("Marta"), QStringLiteral("Almoxarife"));
        Linha(*db, Pedido{4}, 1, QStringLiteral("3"));
        db->Executa(QStringLiteral("UPDATE produtos SET descricao = NULL, Categoria = NULL, "
                                   "unidade = NULL, Saldo_Atual = NULL, Saldo_Min = NULL"));
        db->Executa(QStringLiteral("UPDATE fornecedor SET razao = NULL"));
        db->Executa(QStringLiteral("UPDATE funcionario SET nome = NULL, PROFISSAO = NULL"));
        db->Executa(QStringLiteral("UPDATE Pedidos_Compra SET Data_Pedido = NULL, QUANTIDADE = "
                                   "NULL, Cond_Pgto = NULL, Prazo_Entrega = NULL, IPI = NULL, "
                                   "Solicitante = NULL"));

        ReportDocument materiais(Relatorio_Produtos(*db), Hoje);
        QCOMPARE(materiais.rowCount(), 1);
        ReportPage p = materiais.page(0);
        QCOMPARE(Coluna(p, 15), QStringList{"1"});
        QCOMPARE(Coluna(p, 1035), QStringList{"DESCRICAO:"});
        for (const int coluna : {4995, 7500, 8640, 9675}) // category, unit, balance, minimum
            QVERIFY2(Coluna(p, coluna).isEmpty(), qPrintable(Coluna(p, coluna).join(u'|')));

        ReportDocument fornecedores(Relatorio_Fornecedores(*db), Hoje);
        QCOMPARE(fornecedores.rowCount(), 1);
        p = fornecedores.page(0);
        QCOMPARE(Coluna(p, 120), QStringList{"1"});
        QCOMPARE(Coluna(p, 960), QStringList{});

        ReportDocument funcionarios(Relatorio_Funcionarios(*db), Hoje);
        QCOMPARE(funcionarios.rowCount(), 1);
        p = funcionarios.page(0);
        QCOMPARE(Coluna(p, 60), QStringList({"Cod_Func:", "1000"}));
        QCOMPARE(Coluna(p, 1650), QStringList{});
        QCOMPARE(Coluna(p, 6255), QStringList{});

        ReportDocument pedido(Relatorio_Pedido(*db, QStringLiteral("4")), Hoje);
        QCOMPARE(pedido.rowCount(), 1);
        p = pedido.page(0);
        QCOMPARE(Coluna(p, 10545), QStringList{"4"});
        QCOMPARE(Coluna(p, 9465), QStringList{});      // date
        QCOMPARE(Coluna(p, 120), QStringList{"A(O)"}); // supplier
        QCOMPARE(Coluna(p, 150), QStringList{"QTD"});  // quantity
        QCOMPARE(Coluna(p, 765), QStringList{});       // unit
        QCOMPARE(Coluna(p, 1350), QStringList{});      // material
        QCOMPARE(Coluna(p, 6270), QStringList{});      // terms, delivery, IPI, requester
        QVERIFY(Textos(p).contains("Sem mais, subscrevo-nos,"));
    }

    // The materials list with its pages filled exactly: the last page holds its full share of
    // rows and the page footer, no blank page follows, and "%P" counts the pages there are.
    void listaEnchePaginaExata()
    {
        db = novaBase(QStringLiteral("sqlite"), dir);
        {
            Transaction t(*db);
            for (int i = 0; i < 200; ++i)
                Material(*db, QStringLiteral("Item %1").arg(i, 3, 10, QChar(u'0')));
            t.commit();
        }
        auto linhas = [](const ReportPage& p) { return int(Coluna(p, 15).size()); };
        int primeira = 0; // the first page holds the title besides
        int seguinte = 0;
        {
            ReportDocument doc(Relatorio_Produtos(*db), Hoje);
            primeira = linhas(doc.page(0));
            seguinte = linhas(doc.page(1));
            // A4: 47 rows under the title, 52 on the pages after.
            QCOMPARE(primeira, 47);
            QCOMPARE(seguinte, 52);
            QCOMPARE(linhas(doc.page(2)), seguinte);
        }
        for (const int paginas : {3, 2, 1}) {
            const int total = primeira + seguinte * (paginas - 1);
            db->Executa(QStringLiteral("DELETE FROM produtos WHERE COD_MAT > :n"),
                        {{QStringLiteral("n"), total}});
            ReportDocument doc(Relatorio_Produtos(*db), Hoje);
            QCOMPARE(doc.rowCount(), total);
            QCOMPARE(doc.pageCount(), paginas);
            const ReportPage ultima = doc.page(paginas - 1);
            QCOMPARE(linhas(ultima), paginas == 1 ? primeira : seguinte);
            QCOMPARE(Coluna(ultima, 9528), QStringList{QString::number(paginas)});
            QCOMPARE(Coluna(ultima, 10158), QStringList{QString::number(paginas)});
        }
    }

    // The order document whose lines and closing fill the page exactly keeps the closing on
    // that page; one line more moves the closing alone to a second page.
    void pedidoEnchePaginaExata()
    {
        db = novaBase(QStringLiteral("sqlite"), dir);
        {
            Transaction t(*db);
            Fornecedor(*db, QStringLiteral("Papelaria Central"));
            Material(*db, QStringLiteral("Caneta azul"));
            for (int i = 0; i < 80; ++i)
                Linha(*db, Pedido{9}, 1, QString::number(i + 1));
            t.commit();
        }
        const QString fecho = QStringLiteral("Sem mais, subscrevo-nos,");
        auto linhas = [](const ReportPage& p) { return int(Coluna(p, 150).size()) - 1; };
        auto documento = [&](int n) {
            db->Executa(QStringLiteral("DELETE FROM Pedidos_Compra WHERE id > :n"),
                        {{QStringLiteral("n"), n}});
            return std::make_unique<ReportDocument>(Relatorio_Pedido(*db, QStringLiteral("9")),
                                                    Hoje);
        };
        // The most lines the first page holds without the closing.
        int n = linhas(documento(80)->page(0));
        QVERIFY(n > 30 && n < 80);
        for (; n > 0; --n) {
            auto doc = documento(n);
            if (doc->pageCount() == 1)
                break;
            // The lines fill the first page; the closing goes alone on the second.
            QCOMPARE(doc->pageCount(), 2);
            QCOMPARE(linhas(doc->page(0)), n);
            QVERIFY(!Textos(doc->page(0)).contains(fecho));
            QCOMPARE(linhas(doc->page(1)), 0);
            QVERIFY(Textos(doc->page(1)).contains(fecho));
        }
        // A4 with the document's header and closing: 40 lines (49 without the closing).
        QCOMPARE(n, 40);
        auto doc = documento(n);
        QCOMPARE(doc->rowCount(), n);
        QCOMPARE(doc->pageCount(), 1);
        const ReportPage p = doc->page(0);
        QCOMPARE(linhas(p), n);
        QCOMPARE(Coluna(p, 150).last(), QString::number(n));
        QVERIFY(Textos(p).contains(fecho));
        QVERIFY(Textos(p).contains("Atenciosamente,"));
    }

    // A line whose material or supplier was deleted since stays on the document (the
    // supplier gets every line of the order).
    void pedidoComCadastroApagado()
    {
        db = novaBase(QStringLiteral("sqlite"), dir);
        Fornecedor(*db, QStringLiteral("Papelaria Central"));
        Material(*db, QStringLiteral("Caneta azul"));
        Material(*db, QStringLiteral("Lápis preto"));
        Linha(*db, Pedido{3}, 1, QStringLiteral("5"));
        Linha(*db, Pedido{3}, 2, QStringLiteral("7"));
        db->Executa(QStringLiteral("DELETE FROM produtos WHERE COD_MAT = 1"));
        db->Executa(QStringLiteral("DELETE FROM fornecedor WHERE cod_forne = 1"));
        ReportDocument doc(Relatorio_Pedido(*db, QStringLiteral("3")), Hoje);
        QCOMPARE(doc.rowCount(), 2);
        const ReportPage p = doc.page(0);
        QCOMPARE(Coluna(p, 150), QStringList({"QTD", "5", "7"}));
        QCOMPARE(Coluna(p, 1350), QStringList{"Lápis preto"});
    }

    void pedidoSemLinhas_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::newRow("não gravado") << "99";
        QTest::newRow("vazio") << "";
        QTest::newRow("não é número") << "12a";
        QTest::newRow("aspas") << "1' OR '1'='1";
    }
    // A number with no saved line prints a document that says so, and nothing fails.
    void pedidoSemLinhas()
    {
        QFETCH(QString, numero);
        db = novaBase(QStringLiteral("sqlite"), dir);
        Fornecedor(*db, QStringLiteral("Papelaria Central"));
        Material(*db, QStringLiteral("Caneta azul"));
        Linha(*db, Pedido{1}, 1, QStringLiteral("2"));
        ReportDocument doc(Relatorio_Pedido(*db, numero), Hoje);
        QCOMPARE(doc.rowCount(), 0);
        QCOMPARE(doc.pageCount(), 1);
        const ReportPage p = doc.page(0);
        QVERIFY(Textos(p).contains(
            numero.isEmpty()
                ? QStringLiteral("Nenhum item gravado para este pedido.")
                : QStringLiteral("Nenhum item gravado para o pedido %1.").arg(numero)));
        QVERIFY(!Textos(p).contains("Caneta azul"));
        QVERIFY(Textos(p).contains("Sem mais, subscrevo-nos,"));
    }

    void pdfs_data()
    {
        QTest::addColumn<QString>("relatorio");
        QTest::addColumn<QStringList>("esperado"); // in this order
        QTest::newRow("materiais") << "produtos"
                                   << QStringList{"terça-feira, 22 de dezembro de 2026",
                                                  "Relatório de Materiais",
                                                  "DESCRICAO:",
                                                  "Artigo 000",
                                                  "Artigo 001",
                                                  "Artigo 199"};
        QTest::newRow("fornecedores")
            << "fornecedores"
            << QStringList{"Relatório de Fornecedores", "Razao:", "Fornecedor 000",
                           "Fornecedor 001", "Fornecedor 119"};
        QTest::newRow("funcionarios") << "funcionarios" << QStringList{"Relatório de Funcionários",
                                                                       "NOME:",
                                                                       "Pessoa 000",
                                                                       "Pessoa 001",
                                                                       "Pessoa 129",
                                                                       "Almoxarife"};
        QTest::newRow("pedido") << "pedido"
                                << QStringList{"Nº do pedido:",
                                               "QTD",
                                               "UND",
                                               "Material",
                                               "Artigo 000",
                                               "Artigo 049",
                                               "Condição de Pagamento:",
                                               "30 dias",
                                               "Sem mais, subscrevo-nos,",
                                               "Atenciosamente,"};
    }
    // The PDF's text holds the title, the rows in order and "p /P" on every page.
    void pdfs()
    {
        QFETCH(QString, relatorio);
        QFETCH(QStringList, esperado);
        db = novaBase(QStringLiteral("sqlite"), dir);
        Transaction t(*db);
        for (int i = 0; i < 200; ++i)
            Material(*db, QStringLiteral("Artigo %1").arg(i, 3, 10, QChar(u'0')));
        for (int i = 0; i < 120; ++i)
            Fornecedor(*db, QStringLiteral("Fornecedor %1").arg(i, 3, 10, QChar(u'0')));
        for (int i = 0; i < 130; ++i)
            Funcionario(*db, 1000 + i, QStringLiteral("Pessoa %1").arg(i, 3, 10, QChar(u'0')),
                        QStringLiteral("Almoxarife"));
        for (int i = 0; i < 50; ++i)
            Linha(*db, Pedido{5}, i + 1, QString::number(i + 1));
        t.commit();
        PreparedReport r = relatorio == u"produtos"       ? Relatorio_Produtos(*db)
                           : relatorio == u"fornecedores" ? Relatorio_Fornecedores(*db)
                           : relatorio == u"funcionarios" ? Relatorio_Funcionarios(*db)
                                                          : Relatorio_Pedido(*db, "5");
        ReportDocument doc(std::move(r), Hoje);
        const QString arquivo = dir.filePath(relatorio + ".pdf");
        QString erro;
        int chamadas = 0;
        QVERIFY2(doc.writePdf(arquivo, &erro,
                              [&](int feitas, int total) {
                                  ++chamadas;
                                  return feitas <= total;
                              }),
                 qPrintable(erro));
        QCOMPARE(chamadas, doc.pageCount());
        const QString texto = Texto_Pdf(arquivo);
        QVERIFY2(Em_Ordem(texto, esperado), qPrintable(texto.left(2000)));
        if (relatorio != u"pedido") {
            QVERIFY(doc.pageCount() > 1);
            const QString total = QString::number(doc.pageCount());
            for (int p = 1; p <= doc.pageCount(); ++p)
                QVERIFY2(texto.contains(QRegularExpression(
                             QStringLiteral("\\b%1 */ *%2\\s*$").arg(p).arg(total),
                             QRegularExpression::MultilineOption)),
                         qPrintable(texto.right(300)));
            // The title and the date on the first page only.
            QCOMPARE(texto.count(QStringLiteral("Relatório de ")), 1);
            QCOMPARE(texto.count(QStringLiteral("22 de dezembro de 2026")), 1);
        } else {
            QVERIFY(texto.contains(QRegularExpression("Pedido de +Compra")));
            QCOMPARE(texto.count("Sem mais, subscrevo-nos,"), 1);
        }
    }

    // Writing a long list keeps no read lock while it paints: another workstation saves in the
    // meantime without waiting for the whole report. The PDF holds the rows as they were when the
    // report started, each once and in order, whatever is saved or removed meanwhile (rows that
    // sort before and after every block, a row printed already and one not printed yet), and
    // every page says its number of the pages counted then. Each page is reported once, in order,
    // as it is painted.
    void outraEstacaoGravaDuranteAImpressao_data() { addEngineRows(); }
    void outraEstacaoGravaDuranteAImpressao()
    {
        QFETCH(QString, engine);
        const QString alvo = novoAlvo(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        db = Database::open(alvo);
        QStringList esperadas;
        {
            Transaction t(*db);
            for (int i = 0; i < 4500; ++i) {
                esperadas << QStringLiteral("Item %1").arg(i, 4, 10, QChar(u'0'));
                Material(*db, esperadas.last());
            }
            t.commit();
        }
        auto outra = Database::open(alvo);
        ReportDocument doc(Relatorio_Produtos(*db), Hoje);
        QCOMPARE(doc.rowCount(), 4500);
        const int paginas = doc.pageCount();
        QStringList erros;
        int gravadas = 0;
        QString erro;
        QList<int> vistas;
        const QString arquivo = dir.filePath("longa.pdf");
        QVERIFY2(doc.writePdf(
                     arquivo, &erro,
                     [&](int feitas, int total) {
                         vistas << (total == paginas ? feitas : -total);
                         if (feitas % 10 != 1)
                             return true;
                         try {
                             Transaction t(*outra);
                             Material(*outra, QStringLiteral("Gravado durante %1").arg(feitas));
                             Material(*outra, QStringLiteral("Zz depois %1").arg(feitas));
                             for (const int i : {feitas, 4499 - feitas})
                                 outra->Executa(
                                     QStringLiteral("DELETE FROM produtos WHERE descricao = :d"),
                                     {{QStringLiteral("d"), esperadas[i]}});
                             t.commit();
                             ++gravadas;
                         } catch (const DbError& e) {
                             erros << e.texto();
                         }
                         return true;
                     }),
                 qPrintable(erro));
        QCOMPARE(erros, QStringList{});
        QVERIFY(gravadas >= 5);
        QList<int> todas(paginas);
        std::iota(todas.begin(), todas.end(), 1);
        QCOMPARE(vistas, todas);

        const QString texto = Texto_Pdf(arquivo);
        QCOMPARE(Materiais_Pdf(texto), esperadas);
        QStringList folhas = texto.split(u'\f');
        QCOMPARE(folhas.takeLast().trimmed(), QString());
        QCOMPARE(folhas.size(), paginas);
        for (int p = 1; p <= paginas; ++p)
            QVERIFY2(folhas[p - 1].contains(QRegularExpression(
                         QStringLiteral("\\b%1 */ *%2\\s*$").arg(p).arg(paginas))),
                     qPrintable(folhas[p - 1].right(200)));
        // The next report reads the rows as they are now.
        SqlReportData agora(*db, QStringLiteral("Sp_Produto_Ordenado"));
        QCOMPARE(agora.count(), 4500);
        const int d = int(agora.fields().indexOf(QRegularExpression("(?i)^descricao$")));
        QCOMPARE(agora.read(0, 1).at(0).value(d).toString(), QString("Gravado durante 1"));
    }

    void paradaDepoisDasPrimeirasPaginas_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("falha"); // a read fails; otherwise the user stops
        for (const char* engine : {"sqlite", "postgres"}) {
            QTest::addRow("%s leitura falha", engine) << QString::fromLatin1(engine) << true;
            QTest::addRow("%s usuário para", engine) << QString::fromLatin1(engine) << false;
        }
    }
    // A long list stopped after its first pages, while the next ones are being laid out: by a read
    // that fails (its error reported) or by the user (nothing reported). No file is left, and once
    // the report is let go of, nothing of its rows' copy is left on the connection.
    void paradaDepoisDasPrimeirasPaginas()
    {
        QFETCH(bool, falha);
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        Transaction t(*db);
        for (int i = 0; i < 4500; ++i) // three blocks of rows
            Fornecedor(*db, QStringLiteral("Fornecedor %1").arg(i));
        t.commit();
        const QString arquivo = dir.filePath("meio.pdf");
        QString erro = QStringLiteral("antes");
        int feitas = 0;
        QStringList durante;
        {
            ReportDocument doc(Relatorio_Fornecedores(*db), Hoje);
            QVERIFY(!doc.writePdf(arquivo, &erro, [&](int n, int) {
                feitas = n;
                if (n == 2) {
                    durante = Copias(*db);
                    if (falha)
                        Apaga_Copias(*db);
                }
                return falha || n < 2;
            }));
            QCOMPARE(erro.isEmpty(), !falha);
            QVERIFY(feitas >= 2 && feitas < doc.pageCount());
            QCOMPARE(QDir(dir.path()).entryList({"meio.pdf*"}, QDir::Files), QStringList{});
        }
        QCOMPARE(durante.size(), 1);
        QCOMPARE(Copias(*db), QStringList{});
    }

    // The rows' copy is read a block at a time by position, never by running the query again:
    // with the query's table gone, every block still comes whole and in order. On SQLite the
    // statement that reads the last block does no more work than the one that reads the first
    // (counted by the engine's progress handler): it does not step over the blocks before.
    void blocosLidosDaCopia_data() { addEngineRows(); }
    void blocosLidosDaCopia()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const bool sqlite = db->engine() == Engine::SQLite;
        constexpr int Linhas = 20000;
        constexpr int Bloco = 2000;
        db->Executa(
            sqlite
                ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s "
                                 "WHERE i < %1) INSERT INTO produtos (descricao) "
                                 "SELECT printf('Item %05d', i) FROM s")
                      .arg(Linhas - 1)
                : QStringLiteral("INSERT INTO produtos (descricao) SELECT 'Item ' || "
                                 "lpad(i::text, 5, '0') FROM generate_series(0, %1) AS s(i)")
                      .arg(Linhas - 1));
        SqlReportData dados(*db, QStringLiteral("Sp_Produto_Ordenado"));
        QCOMPARE(dados.count(), Linhas);
        const QString outraGrava = QStringLiteral("INSERT INTO categoria (descricao) VALUES ('x')");
        // On SQLite the first block is copied at once and the rest when the report lets go, on the
        // rows of the same moment: until then another workstation cannot save.
        if (sqlite)
            QVERIFY(!Grava_Em_Outro_Processo(db->target(), outraGrava).isEmpty());
        dados.release(); // the copy whole, nothing held on the data
        if (sqlite)
            QCOMPARE(Grava_Em_Outro_Processo(db->target(), outraGrava), QString());
        db->Executa(QStringLiteral("ALTER TABLE produtos RENAME TO produtos_antes"));
        const int d = int(dados.fields().indexOf(QRegularExpression("(?i)^descricao$")));
        QVERIFY(d >= 0);
        std::vector<long> passos;
        for (int first = 0; first < Linhas; first += Bloco) {
            long n = 0;
            if (sqlite)
                sqlite3_progress_handler(
                    Dialect::sqliteHandle(db->connection()), 100,
                    [](void* p) {
                        ++*static_cast<long*>(p);
                        return 0;
                    },
                    &n);
            const std::vector<QVariantList> linhas = dados.read(first, Bloco);
            dados.release(); // as the PDF's writing does after every block
            if (sqlite)
                sqlite3_progress_handler(Dialect::sqliteHandle(db->connection()), 0, nullptr,
                                         nullptr);
            passos.push_back(n);
            QCOMPARE(linhas.size(), size_t(Bloco));
            for (int i = 0; i < Bloco; i += 499)
                QCOMPARE(linhas[size_t(i)].value(d).toString(),
                         QStringLiteral("Item %1").arg(first + i, 5, 10, QChar(u'0')));
        }
        QCOMPARE(dados.read(Linhas - 1, Bloco).size(), size_t(1));
        if (sqlite) {
            QVERIFY(passos.front() > 10);
            QVERIFY2(passos.back() < passos.front() * 3 / 2,
                     qPrintable(QStringLiteral("%1 -> %2").arg(passos.front()).arg(passos.back())));
        }
    }

    // Within a transaction of the connection (where SQLite attaches no database) the rows are
    // copied all the same, include what the transaction saved, and the copy goes with the report.
    void copiaDentroDeTransacao_data() { addEngineRows(); }
    void copiaDentroDeTransacao()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        Transaction t(*db);
        for (int i = 0; i < 30; ++i)
            Material(*db, QStringLiteral("Item %1").arg(i, 2, 10, QChar(u'0')));
        {
            SqlReportData dados(*db, QStringLiteral("Sp_Produto_Ordenado"));
            QCOMPARE(dados.count(), 30);
            QCOMPARE(Copias(*db).size(), 1);
            const int d = int(dados.fields().indexOf(QRegularExpression("(?i)^descricao$")));
            const std::vector<QVariantList> linhas = dados.read(25, 10);
            QCOMPARE(linhas.size(), size_t(5));
            QCOMPARE(linhas[4].value(d).toString(), QString("Item 29"));
        }
        QCOMPARE(Copias(*db), QStringList{});
        t.commit();
        QCOMPARE(SqlReportData(*db, QStringLiteral("Sp_Produto_Ordenado")).count(), 30);
    }

    // A failure while writing leaves the file that was there; a stop by the user too.
    void pdfNaoFicaPelaMetade()
    {
        db = novaBase(QStringLiteral("sqlite"), dir);
        Transaction t(*db);
        for (int i = 0; i < 300; ++i)
            Fornecedor(*db, QStringLiteral("Fornecedor %1").arg(i));
        t.commit();
        const QString arquivo = dir.filePath("lista.pdf");
        {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("anterior");
        }
        ReportDocument parado(Relatorio_Fornecedores(*db), Hoje);
        QString erro;
        QVERIFY(!parado.writePdf(arquivo, &erro, [](int feitas, int) { return feitas < 2; }));
        QVERIFY(erro.isEmpty());

        ReportDocument doc(Relatorio_Fornecedores(*db), Hoje);
        Apaga_Copias(*db);
        QVERIFY(!doc.writePdf(arquivo, &erro));
        QVERIFY(!erro.isEmpty());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("anterior"));
        QCOMPARE(QDir(dir.path()).entryList({"lista.pdf*"}, QDir::Files), QStringList{"lista.pdf"});

        QVERIFY(!doc.writePdf(dir.filePath("não/existe/lista.pdf"), &erro));
        QVERIFY(!erro.isEmpty());
    }
};

QTEST_MAIN(TestReportData)
#include "tst_report_data.moc"
