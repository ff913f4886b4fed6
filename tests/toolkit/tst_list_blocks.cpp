// Lists shown from a stream of rows read a block at a time: what the program and the user ask of
// the whole list is answered over the whole list, and a read that fails on the way never leaves a
// part of the list passing for the whole. Over a real SQLite file.
#include "../data/Engines.h"
#include "support/FakeServices.h"

#include "data/DbError.h"
#include "data/RowStream.h"
#include "toolkit/Grid.h"
#include "toolkit/ListGrid.h"

#include <QApplication>
#include <QTest>

namespace {

constexpr int Linhas = 5000;

// "linha 04999" down to "linha 00000", each with its number; a row past fails the read when
// falhaDepois is given (an integer overflow raised by the engine on that row).
QString listaSql(int falhaDepois = -1)
{
    const QString texto = falhaDepois < 0
                              ? QStringLiteral("'linha ' || substr('0000' || i, -5)")
                              : QStringLiteral("CASE WHEN %1 - i > %2 THEN "
                                               "abs(-9223372036854775807 - 1) ELSE 'linha ' || "
                                               "substr('0000' || i, -5) END")
                                    .arg(Linhas - 1)
                                    .arg(falhaDepois);
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i - 1 FROM n "
                          "WHERE i > 0) SELECT %2 AS texto, i AS numero FROM n")
        .arg(Linhas - 1)
        .arg(texto);
}

const std::vector<GridColumn> Colunas = {
    {QStringLiteral("Texto"), 3000, QStringLiteral("texto")},
    {QStringLiteral("Número"), 1000, QStringLiteral("numero")}};

} // namespace

class TestListBlocks : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    std::unique_ptr<Grid> grid;
    QStringList falhas;

    Database& base() { return *t->ctx.Base; }
    std::shared_ptr<RowStream> lista(int falhaDepois = -1)
    {
        return std::make_shared<RowStream>(base(), base().boundSql(listaSql(falhaDepois)));
    }
    void mostra(std::shared_ptr<RowStream> rows)
    {
        Fill_List_Grid(*grid, Colunas, std::move(rows), 2,
                       [this](const DbError& e) { falhas << e.texto(); });
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        grid = std::make_unique<Grid>();
        grid->resize(400, 300);
        grid->show();
        falhas.clear();
    }
    void cleanup()
    {
        grid.reset();
        t.reset();
    }

    // The first page is there at once, the rest not read yet.
    void firstBlockOnly()
    {
        mostra(lista());
        QVERIFY(grid->model()->rowCount() > 20);
        QVERIFY(grid->model()->rowCount() < Linhas);
        QCOMPARE(grid->TextMatrix(1, 0), QStringLiteral("linha 04999"));
    }

    // The event loop reads the rest; texts and order as the query gave them.
    void restReadInTheBackground()
    {
        mostra(lista());
        QTRY_COMPARE(grid->model()->rowCount(), Linhas);
        QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 00000"));
        QCOMPARE(grid->TextMatrix(Linhas - 1234, 1), QStringLiteral("1234"));
        QVERIFY(falhas.isEmpty());
    }

    // What the program asks of the whole list reads what it needs first.
    void wholeListAsked_data()
    {
        QTest::addColumn<int>("pedido");
        QTest::newRow("the row count") << 0;
        QTest::newRow("a text past the rows read") << 1;
        QTest::newRow("the current row past them") << 2;
        QTest::newRow("a row appended") << 3;
        QTest::newRow("scrolled to the end") << 4;
        QTest::newRow("End on the grid") << 5;
    }
    void wholeListAsked()
    {
        QFETCH(int, pedido);
        mostra(lista());
        switch (pedido) {
        case 0:
            QCOMPARE(grid->Rows(), Linhas + 1);
            break;
        case 1:
            QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 00000"));
            break;
        case 2:
            grid->setRow(Linhas);
            QCOMPARE(grid->Row(), Linhas);
            QCOMPARE(grid->Text(), QStringLiteral("linha 00000"));
            break;
        case 3:
            grid->AddItem(QStringLiteral("nova\t-1"));
            QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 00000"));
            QCOMPARE(grid->TextMatrix(Linhas + 1, 0), QStringLiteral("nova"));
            break;
        case 4:
            grid->ScrollToEnd();
            QCOMPARE(grid->rowAt(grid->viewport()->height() - 2), Linhas - 1);
            break;
        case 5:
            grid->setFocus();
            grid->setRow(1);
            QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(grid->Row(), Linhas);
            break;
        }
        QCOMPARE(grid->model()->rowCount(), Linhas + (pedido == 3 ? 1 : 0));
        QVERIFY(falhas.isEmpty());
    }

    // A sort orders the whole list, not the rows read so far.
    void sortOrdersRowsNotReadYet()
    {
        mostra(lista());
        grid->setCol(0);
        grid->Sort(Grid::StringAscending);
        QCOMPARE(grid->TextMatrix(1, 0), QStringLiteral("linha 00000"));
        QCOMPARE(grid->TextMatrix(2, 1), QStringLiteral("1"));
        QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 04999"));
    }

    // Typing on the grid finds a row the stream had not read yet.
    void typeAheadFindsRowNotReadYet()
    {
        mostra(lista());
        QVERIFY(grid->model()->rowCount() < Linhas - 10);
        grid->setCol(0);
        grid->setFocus();
        // What the view's search gets from keys typed on it, in one piece (keys typed one by one
        // are joined only when they come quickly enough, which a loaded machine does not promise).
        grid->keyboardSearch(QStringLiteral("linha 00010"));
        QCOMPARE(grid->Row(), Linhas - 10);
        QCOMPARE(grid->Text(), QStringLiteral("linha 00010"));
    }

    // A read that fails past the first block takes the list's rows out and says why, whether the
    // event loop or the program met the failure.
    void failedReadLeavesNoPartList_data()
    {
        QTest::addColumn<bool>("peloPrograma");
        QTest::newRow("read in the background") << false;
        QTest::newRow("the whole list asked for") << true;
    }
    void failedReadLeavesNoPartList()
    {
        QFETCH(bool, peloPrograma);
        mostra(lista(3000));
        QVERIFY(grid->model()->rowCount() > 20);
        if (peloPrograma)
            QCOMPARE(grid->Rows(), 2);
        QTRY_COMPARE(int(falhas.size()), 1);
        QVERIFY2(falhas[0].contains(QStringLiteral("overflow")), qPrintable(falhas[0]));
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE(grid->TextMatrix(0, 0), QStringLiteral("Texto"));
        QCOMPARE(grid->TextMatrix(1, 0), QString());
        QTest::qWait(50);
        QCOMPARE(int(falhas.size()), 1);
        // The connection goes on.
        mostra(lista());
        QCOMPARE(grid->Rows(), Linhas + 1);
    }

    // A failure in the first block throws before the grid is touched.
    void failedFirstBlockKeepsTheList()
    {
        mostra(lista());
        QCOMPARE(grid->Rows(), Linhas + 1);
        QVERIFY_THROWS_EXCEPTION(DbError, mostra(lista(10)));
        QCOMPARE(grid->Rows(), Linhas + 1);
        QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 00000"));
    }

    // Other statements on the list's connection while it is read leave the list whole (a
    // PostgreSQL cursor would be dropped by the connection's next statement).
    void otherStatementsWhileReading_data() { addEngineRows(); }
    void otherStatementsWhileReading()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        std::unique_ptr<Database> db = novaBase(engine, dir);
        if (!db)
            QSKIP("no PostgreSQL server in this run");
        const QString numero = engine == u"sqlite" ? QStringLiteral("printf('%05d', i)")
                                                   : QStringLiteral("lpad(i::text, 5, '0')");
        Fill_List_Grid(*grid, Colunas,
                       std::make_shared<RowStream>(
                           *db, db->boundSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 "
                                                            "UNION ALL SELECT i - 1 FROM n WHERE "
                                                            "i > 0) SELECT 'linha ' || %2 AS "
                                                            "texto, i AS numero FROM n")
                                                 .arg(Linhas - 1)
                                                 .arg(numero))),
                       2, [this](const DbError& e) { falhas << e.texto(); });
        QVERIFY(grid->model()->rowCount() < Linhas);
        for (int i = 0; i < 3; ++i) {
            db->Executa(QStringLiteral("INSERT INTO categoria (descricao) VALUES (:d)"),
                        {{QStringLiteral("d"), QStringLiteral("Nova %1").arg(i)}});
            QCOMPARE(db->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM categoria"))
                         .first()
                         .text(u"n")
                         .isEmpty(),
                     false);
            QTest::qWait(1);
        }
        QCOMPARE(grid->Rows(), Linhas + 1);
        QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 00000"));
        QCOMPARE(grid->TextMatrix(Linhas - 4321, 1), QStringLiteral("4321"));
        QVERIFY(falhas.isEmpty());
        grid.reset();
    }

    // The server ended the list's connection: the list that meets it says so and leaves the list
    // as it was; the next one reads on a connection opened again.
    void serverDroppedTheConnection()
    {
        QTemporaryDir dir;
        const QString alvo = novoAlvo(QStringLiteral("postgres"), dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        auto db = Database::open(alvo);
        auto admin = Database::open(alvo);
        const QString sql = QStringLiteral("SELECT 'linha ' || i AS texto, i AS numero FROM "
                                           "generate_series(1, 3000) AS n(i)");
        Fill_List_Grid(*grid, Colunas, std::make_shared<RowStream>(*db, db->boundSql(sql)), 2, {});
        QCOMPARE(grid->Rows(), 3001);
        const QVariant pid =
            db->Abre_Consulta(QStringLiteral("SELECT pg_backend_pid() AS p")).first().value(u"p");
        admin->Abre_Consulta(QStringLiteral("SELECT pg_terminate_backend(:p)"),
                             {{QStringLiteral("p"), pid}});
        QTRY_VERIFY_WITH_TIMEOUT(
            admin->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM "
                                                "pg_stat_activity WHERE pid = :p"),
                                 {{QStringLiteral("p"), pid}})
                    .first()
                    .value(u"n")
                    .toInt() == 0,
            30000);
        QVERIFY_THROWS_EXCEPTION(
            DbError, Fill_List_Grid(*grid, Colunas,
                                    std::make_shared<RowStream>(*db, db->boundSql(sql)), 2, {}));
        QCOMPARE(grid->Rows(), 3001);
        Fill_List_Grid(*grid, Colunas, std::make_shared<RowStream>(*db, db->boundSql(sql)), 2, {});
        QCOMPARE(grid->Rows(), 3001);
        QCOMPARE(grid->TextMatrix(3000, 0), QStringLiteral("linha 3000"));
    }

    // A list closed while it is read, or filled again, stops reading the old rows.
    void closedOrRefilledWhileReading()
    {
        mostra(lista());
        grid.reset();
        QTest::qWait(20);
        grid = std::make_unique<Grid>();
        mostra(lista());
        mostra(lista());
        QTRY_COMPARE(grid->model()->rowCount(), Linhas);
        QTest::qWait(20);
        QCOMPARE(grid->model()->rowCount(), Linhas);
        QCOMPARE(grid->TextMatrix(Linhas, 0), QStringLiteral("linha 00000"));
    }

    // One row per document: rows repeating the previous row's key are left out, across blocks
    // and when the rest is only counted.
    void oneRowPerDocument_data()
    {
        QTest::addColumn<bool>("contando");
        QTest::newRow("read") << false;
        QTest::newRow("counted") << true;
    }
    void oneRowPerDocument()
    {
        QFETCH(bool, contando);
        RowStream rows(base(),
                       base().boundSql(QStringLiteral(
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i "
                           "< 2999) SELECT i / 3 AS doc, i AS linha FROM n")),
                       u"doc");
        rows.fetch(250);
        QCOMPARE(rows.count(), 250);
        QCOMPARE(rows.textAt(249, 1), QStringLiteral("747"));
        if (contando) {
            QCOMPARE(rows.countAll(), 1000);
        } else {
            rows.fetchAll();
            QCOMPARE(rows.count(), 1000);
            QCOMPARE(rows.textAt(999, 0), QStringLiteral("999"));
        }
        QVERIFY(rows.atEnd());
    }

    // The count of a list not read to its end, without its rows.
    void countedWithoutReading()
    {
        RowStream rows(base(), base().boundSql(listaSql()));
        rows.fetch(10);
        QCOMPARE(rows.countAll(), Linhas);
        QCOMPARE(rows.count(), 10);
        QVERIFY(rows.atEnd());
    }
};

QTEST_MAIN(TestListBlocks)
#include "tst_list_blocks.moc"
