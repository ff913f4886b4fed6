/*
 * Tests the search window over a small calling screen, from typing a name to the chosen code
 * arriving in the caller's field. The number in ctx.Origem_Pesquisa, set before the window is
 * built, decides whether suppliers or materials are searched and which field receives the code.
 * Chamador records what that field holds when it is left, which shows whether the caller's lookup
 * ran, and how often. A search starts from F1, from BT_Localiza or from a timer after typing.
 * Result rows alternate in colour through ctx.Zebra_Pesquisa, which lives in the context and so
 * can outlast the window.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Frm_Pesquisa.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

namespace {
// The two backgrounds that result rows alternate between; the toggle in the context decides which
// one a list starts with.
const QColor Amarelo_Claro(255, 255, 192);
const QColor Branco(255, 255, 255);
} // namespace

// A calling screen: the field that receives the code (its leave handling
// records the code it saw) and a notes field.
class Chamador : public QDialog {
public:
    // campo becomes the object name of the receiving field. It has to be the name that goes with
    // the origin code in use, for instance Txtcod for 1 or txtref for 4, as listed in origem_data.
    explicit Chamador(const QString& campo)
    {
        setObjectName(QStringLiteral("Chamador"));
        destino = new QLineEdit(this);
        destino->setObjectName(campo);
        obs = new QLineEdit(this);
        obs->setObjectName(QStringLiteral("Txtobs"));
        obs->move(0, 40);
        // A place for the focus away from destino, so that a test can start with the receiving
        // field already left.
        outro = new QLineEdit(this);
        outro->move(0, 80);
        auto* left = new FieldLeft(this);
        // An entry is added whenever the field is reported as left, even if it is empty. A test
        // that counts entries has to clear the list after moving the focus through the field.
        left->watch(destino, [this](QWidget*) { consultas << destino->text(); });
    }
    QLineEdit* destino;
    QLineEdit* obs;
    QLineEdit* outro;
    QStringList consultas;
};

class TestPesquisa : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    Database& base() { return *t->ctx.Base; }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        // The materials that the tests add need these: zebraDeListaAindaLida, for one, writes the
        // unit "UN" into its rows.
        Nova_Categoria(base(), QStringLiteral("Limpeza"));
        Nova_Unidade(base(), QStringLiteral("UN"), QStringLiteral("Unidade"));
    }
    void cleanup() { t.reset(); }

    void origem_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<bool>("fornecedor");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("focaObs");
        // The field name alone does not tell the searches apart: TxtCodigo receives a material
        // under code 2 and a supplier under 5 and 8. The code has to settle both the table and the
        // field.
        QTest::newRow("1 supplier registry") << 1 << true << "Txtcod" << false;
        QTest::newRow("2 materials registry") << 2 << false << "TxtCodigo" << false;
        QTest::newRow("3 receipt material") << 3 << false << "TxtCodigo_produto" << false;
        QTest::newRow("4 withdrawal material") << 4 << false << "txtref" << false;
        QTest::newRow("5 receipt supplier") << 5 << true << "TxtCodigo" << false;
        QTest::newRow("6 request material") << 6 << false << "txtref" << false;
        QTest::newRow("7 defective material, then notes") << 7 << false << "txtref" << true;
        QTest::newRow("8 order supplier") << 8 << true << "TxtCodigo" << false;
        QTest::newRow("9 order material") << 9 << false << "TxtCodigo_produto" << false;
    }
    void origem()
    {
        QFETCH(int, codigo);
        QFETCH(bool, fornecedor);
        QFETCH(QString, campo);
        QFETCH(bool, focaObs);
        // Both a supplier and a material are added, and both names start with "A". A search in the
        // wrong table would therefore still find one row, and the header, the name and the code
        // are what give it away.
        const QString forne = Novo_Fornecedor(base(), QStringLiteral("ACME FERRAGENS"));
        const QString mat = Novo_Material(base(), QStringLiteral("ABRACADEIRA"));
        const QString esperado = fornecedor ? forne : mat;

        Chamador chamador(campo);
        QVERIFY(Mostra(chamador));
        chamador.outro->setFocus();
        chamador.consultas.clear(); // the focus passed through the field on the way
        t->ctx.Origem_Pesquisa = codigo;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        QCOMPARE(grid->TextMatrix(0, 0),
                 fornecedor ? QStringLiteral("Fornecedor") : QStringLiteral("Material"));
        // Column 1 is part of the grid but has no width, so the user sees the names in column 0
        // without it.
        QCOMPARE(grid->ColWidth(1), 0);

        Digita(Controle(tela, QStringLiteral("txtnome")), QStringLiteral("a"));
        // F1 searches at once, without waiting for the typing timer, so the row count can be
        // checked directly. Rows() 2 is the header and one match.
        QTest::keyClick(Caixa(Controle(tela, QStringLiteral("txtnome"))), Qt::Key_F1);
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE(grid->TextMatrix(1, 0),
                 fornecedor ? QStringLiteral("ACME FERRAGENS") : QStringLiteral("ABRACADEIRA"));
        // Enter does two jobs: in the name box it moves to the grid, on the first result; pressed
        // again in the grid, it chooses that row.
        QTest::keyClick(Caixa(Controle(tela, QStringLiteral("txtnome"))), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->Row(), 1);
        QTest::keyClick(grid, Qt::Key_Return);

        QCOMPARE(tela.result(), int(QDialog::Accepted));
        QVERIFY(!tela.isVisible());
        QCOMPARE(chamador.destino->text(), esperado);
        // One entry with the right code: the field was left once, after the code had been written.
        // An empty entry or a second one would mean that the caller's lookup ran too early or
        // twice.
        QCOMPARE(chamador.consultas, QStringList{esperado});
        if (focaObs)
            QCOMPARE(chamador.focusWidget(),
                     chamador.obs); // the caller's focus when it is active again
        // Choosing a row must leave the origin as the caller set it.
        QCOMPARE(t->ctx.Origem_Pesquisa, codigo);
        QVERIFY(t->messages.boxes.empty());
    }

    void escolhaPorDuploClique()
    {
        const QString mat = Novo_Material(base(), QStringLiteral("ABRACADEIRA"));
        Chamador chamador(QStringLiteral("txtref"));
        QVERIFY(Mostra(chamador));
        t->ctx.Origem_Pesquisa = 4;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"))->click();
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        // Row 1 is the first result, as row 0 is the header. The double-click alone chooses the
        // row and closes the window.
        Clica_Duplo(*grid, 1, 0);
        QCOMPARE(chamador.destino->text(), mat);
        QCOMPARE(chamador.consultas, QStringList{mat});
        QVERIFY(!tela.isVisible());
    }

    void origemDesconhecidaNadaPesquisa()
    {
        Novo_Material(base(), QStringLiteral("ABRACADEIRA"));
        Chamador chamador(QStringLiteral("TxtCodigo"));
        QVERIFY(Mostra(chamador));
        // 10 lies outside the codes 1 to 9 that origem_data covers. A material exists, so an empty
        // list comes from the unknown origin and not from an empty table.
        t->ctx.Origem_Pesquisa = 10;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"))->click();
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        QCOMPARE(grid->Rows(), 1);
        grid->setFocus();
        // With just the header in the grid, Enter has nothing to choose: the caller's field stays
        // empty and its lookup does not run.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(chamador.destino->text().isEmpty());
        QVERIFY(chamador.consultas.isEmpty());
    }

    void digitacaoPesquisaPeloInicio()
    {
        // Two names start with "ab" in different case and the third has it at the end, so the
        // expected result needs a match at the start that ignores case.
        Novo_Fornecedor(base(), QStringLiteral("ABC Ferragens"));
        Novo_Fornecedor(base(), QStringLiteral("abacate distribuidora"));
        Novo_Fornecedor(base(), QStringLiteral("Bazar AB"));
        Chamador chamador(QStringLiteral("Txtcod"));
        QVERIFY(Mostra(chamador));
        t->ctx.Origem_Pesquisa = 1;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        auto* timer = Controle<QTimer>(tela, QStringLiteral("Timer1"));
        auto* nome = Controle<QLineEdit>(tela, QStringLiteral("txtnome"));
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        QCOMPARE(timer->interval(), t->ctx.intervalos.Pesquisa);
        QVERIFY(timer->isActive()); // running from the opening, on an empty box: nothing happens
        timer->stop();
        // Qt's default coarse timers may be off by five percent, which is 500 ms of the ten
        // seconds set below and far more than the 50 ms margin checked later. The long interval
        // keeps the search from starting while the test types.
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(10000);

        Digita(nome, QStringLiteral("a"));
        QVERIFY(timer->isActive());
        QTest::qWait(60);
        Digita(nome, QStringLiteral("b"));
        // The box turns what is typed into capitals, yet "AB" still has to find "abacate
        // distribuidora".
        QCOMPARE(nome->text(), QStringLiteral("AB"));
        // At least 60 ms have passed since the first key. If the second key left the timer alone,
        // no more than 9940 ms remain; if it had restarted it, the value would be close to 10000.
        // The limit of 9950 lies between the two.
        QVERIFY2(timer->remainingTime() <= 10000 - 50,
                 "a key released while the timer runs restarts it");
        QCOMPARE(grid->Rows(), 1);

        // Lets the timer run out almost at once instead of waiting ten seconds. The search then
        // stops it, as the check after the list shows.
        timer->setInterval(1);
        timer->start();
        QTRY_COMPARE(grid->Rows(), 3);
        QVERIFY(!timer->isActive());
        QStringList nomes{grid->TextMatrix(1, 0), grid->TextMatrix(2, 0)};
        // Sorted here so that the check does not depend on the order in the grid.
        // QStringList::sort goes by case, which puts "ABC Ferragens" before "abacate
        // distribuidora".
        nomes.sort();
        QCOMPARE(nomes, (QStringList{QStringLiteral("ABC Ferragens"),
                                     QStringLiteral("abacate distribuidora")}));
    }

    void apostrofoPesquisadoComoDigitado()
    {
        Novo_Fornecedor(base(), QStringLiteral("D'AVILA COMERCIO"));
        // This name would match if the apostrophe were dropped from the search, as "da" starts it.
        // One that reached the SQL text unescaped would break the query instead and bring up a
        // box.
        Novo_Fornecedor(base(), QStringLiteral("DAVI METAIS"));
        Chamador chamador(QStringLiteral("Txtcod"));
        t->ctx.Origem_Pesquisa = 1;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        Digita(Controle(tela, QStringLiteral("txtnome")), QStringLiteral("d'a"));
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        // No key or button starts this search: the timer does, so the test waits for the row to
        // arrive.
        QTRY_COMPARE(grid->Rows(), 2);
        QCOMPARE(grid->TextMatrix(1, 0), QStringLiteral("D'AVILA COMERCIO"));
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(t->system.ended, 0);
    }

    void listaTodosEmOrdemDeDescricao()
    {
        // Added out of alphabetical order, so that the expected order cannot come from the order
        // of insertion.
        for (const char* d : {"PARAFUSO", "ARRUELA", "MARTELO", "CHAVE"})
            Novo_Material(base(), QString::fromLatin1(d));
        Chamador chamador(QStringLiteral("TxtCodigo"));
        t->ctx.Origem_Pesquisa = 2;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        // With the name box empty, the button lists all the materials.
        Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"))->click();
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        QStringList lista;
        for (int r = 1; r < grid->Rows(); ++r)
            lista << grid->TextMatrix(r, 0);
        QCOMPARE(lista, (QStringList{"ARRUELA", "CHAVE", "MARTELO", "PARAFUSO"}));
    }

    void zebraContinuaEntrePesquisas()
    {
        // Three is odd on purpose. The toggle flips once per row, so a list of three leaves it
        // reversed and the next one starts with the other colour; with an even number both lists
        // would look the same.
        for (const char* d : {"ARRUELA", "CHAVE", "MARTELO"})
            Novo_Material(base(), QString::fromLatin1(d));
        Chamador chamador(QStringLiteral("TxtCodigo"));
        t->ctx.Origem_Pesquisa = 2;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        auto* lista = Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"));
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        lista->click();
        // The toggle starts at false and flips before a row is coloured: true gives light yellow,
        // false gives white. Three rows go true, false, true, and the next list goes on with
        // false, true, false.
        QCOMPARE(grid->CellBackColor(1, 0), Amarelo_Claro);
        QCOMPARE(grid->CellBackColor(2, 1), Branco);
        QCOMPARE(grid->CellBackColor(3, 0), Amarelo_Claro);
        QVERIFY(t->ctx.Zebra_Pesquisa);
        lista->click();
        QCOMPARE(grid->CellBackColor(1, 0), Branco);
        QCOMPARE(grid->CellBackColor(2, 0), Amarelo_Claro);
        QCOMPARE(grid->CellBackColor(3, 0), Branco);
        QVERIFY(!t->ctx.Zebra_Pesquisa);
        lista->click(); // ends on "D" again

        Digita(Controle(tela, QStringLiteral("txtnome")), QStringLiteral("x"));
        // The third list left the toggle at true, so the false below comes from this button. It
        // also empties the name box and the list and puts the focus back in the name.
        Controle<PictureButton>(tela, QStringLiteral("BT_cancelar"))->click();
        QVERIFY(!t->ctx.Zebra_Pesquisa);
        QCOMPARE(grid->Rows(), 1);
        QVERIFY(Controle<QLineEdit>(tela, QStringLiteral("txtnome"))->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), Controle(tela, QStringLiteral("txtnome")));
    }

    // A long list left, or listed again, before it is read to its end moves the toggle by its
    // whole count all the same (1,001 materials: odd).
    void zebraDeListaAindaLida_data()
    {
        // With the toggle at false to begin with, 1,001 flips leave it at true, and another 1,001
        // bring it back to false.
        QTest::addColumn<int>("listas");
        QTest::addColumn<bool>("zebra");
        QTest::newRow("listed once, left") << 1 << true;
        QTest::newRow("listed twice, left") << 2 << false;
    }
    void zebraDeListaAindaLida()
    {
        QFETCH(int, listas);
        QFETCH(bool, zebra);
        // The recursive query counts from 1 to 1001 and adds MATERIAL 1 to MATERIAL 1001 in a
        // single statement.
        base().Executa(QStringLiteral(
            "INSERT INTO produtos (descricao, unidade) SELECT 'MATERIAL ' || i, 'UN' FROM (WITH "
            "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) SELECT i "
            "FROM n) s"));
        Chamador chamador(QStringLiteral("TxtCodigo"));
        QVERIFY(Mostra(chamador));
        t->ctx.Origem_Pesquisa = 2;
        {
            // The window lives in this inner block and is destroyed before the toggle is checked,
            // so what it does to the toggle on closing is part of the result.
            Frm_Pesquisa tela(t->ctx, &chamador);
            QVERIFY(Mostra(tela));
            auto* lista = Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"));
            auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
            for (int i = 0; i < listas; ++i) {
                lista->click();
                // Proves that the list has not been read to its end, without which the test would
                // check nothing new. The model counts data rows without the header, unlike Rows().
                QVERIFY(grid->model()->rowCount() < 1001);
                // Each list starts where the whole one before it left off.
                QCOMPARE(grid->CellBackColor(1, 0), i % 2 == 0 ? Amarelo_Claro : Branco);
            }
            // The key goes to the widget with the focus, so the focus is put inside the search
            // window before Escape is pressed.
            Foca(Controle(tela, QStringLiteral("txtnome")));
            Tecla(Qt::Key_Escape);
            QCOMPARE(tela.result(), int(QDialog::Rejected));
        }
        QCOMPARE(t->ctx.Zebra_Pesquisa, zebra);
    }

    void saidaEZebra_data()
    {
        QTest::addColumn<bool>("pelaTecla");
        QTest::newRow("Esc keeps the toggle") << true;
        QTest::newRow("Sair empties it") << false;
    }
    void saidaEZebra()
    {
        QFETCH(bool, pelaTecla);
        Novo_Material(base(), QStringLiteral("ARRUELA"));
        Chamador chamador(QStringLiteral("TxtCodigo"));
        QVERIFY(Mostra(chamador));
        t->ctx.Origem_Pesquisa = 2;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"))->click();
        QVERIFY(t->ctx.Zebra_Pesquisa);
        if (pelaTecla) {
            Foca(Controle(tela, QStringLiteral("txtnome")));
            Tecla(Qt::Key_Escape);
        } else {
            Controle<PictureButton>(tela, QStringLiteral("BT_Sair"))->click();
        }
        QCOMPARE(tela.result(), int(QDialog::Rejected));
        QVERIFY(!tela.isVisible());
        // One material leaves the toggle at true. Esc keeps it and BT_Sair sets it back to false,
        // so the expected value is the same as pelaTecla.
        QCOMPARE(t->ctx.Zebra_Pesquisa, pelaTecla);
        QVERIFY(chamador.destino->text().isEmpty());
    }

    // A failed search is shown once; the dialog, what was typed in it and the screen
    // under it stay, and the next search works again.
    void erroDeBaseMantemAsTelas_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<bool>("pelaLista");
        QTest::newRow("supplier, typed") << 1 << "fornecedor" << false;
        QTest::newRow("supplier, F1") << 1 << "fornecedor" << true;
        QTest::newRow("material, typed") << 2 << "produtos" << false;
        QTest::newRow("material, F1") << 2 << "produtos" << true;
    }
    void erroDeBaseMantemAsTelas()
    {
        QFETCH(int, codigo);
        QFETCH(QString, tabela);
        QFETCH(bool, pelaLista);
        Novo_Fornecedor(base(), QStringLiteral("ACME FERRAGENS"));
        Novo_Material(base(), QStringLiteral("ABRACADEIRA"));
        Chamador chamador(codigo == 1 ? QStringLiteral("Txtcod") : QStringLiteral("TxtCodigo"));
        QVERIFY(Mostra(chamador));
        chamador.obs->setText(QStringLiteral("digitado antes"));
        t->ctx.Origem_Pesquisa = codigo;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        auto* nome = Controle<QLineEdit>(tela, QStringLiteral("txtnome"));
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));

        // Makes the search's query fail while the connection stays usable. Both places take the
        // same name, so fornecedor becomes fora_fornecedor; the reverse rename below lets the
        // search work again.
        base().Executa(QStringLiteral("ALTER TABLE %1 RENAME TO fora_%1").arg(tabela));
        // The box stays up for several timer periods, as a user reading it would.
        t->messages.onBox = [](const FakeMessages::Box&) { QTest::qWait(150); };
        if (pelaLista) {
            Foca(nome);
            QTest::keyClick(nome, Qt::Key_F1);
        } else {
            Digita(nome, QStringLiteral("a"));
        }
        QTRY_COMPARE(int(t->messages.boxes.size()), 1);
        // Waits on after the first box, because a timer still running after the failure would
        // bring up a second one in this time.
        QTest::qWait(100);
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        // Takes everything after the first " - " in the message and requires it not to be blank,
        // so the box has to carry some detail and not just its opening part.
        QVERIFY(!t->messages.boxes[0].prompt.section(QStringLiteral(" - "), 1).trimmed().isEmpty());
        QCOMPARE(t->system.ended, 0);
        QVERIFY(tela.isVisible());
        QVERIFY(chamador.isVisible());
        // Nothing was typed in the F1 rows, so the box is empty there; in the others the typed "a"
        // is kept as a capital.
        QCOMPARE(nome->text(), pelaLista ? QString() : QStringLiteral("A"));
        QCOMPARE(chamador.obs->text(), QStringLiteral("digitado antes"));

        t->messages.onBox = nullptr;
        base().Executa(QStringLiteral("ALTER TABLE fora_%1 RENAME TO %1").arg(tabela));
        // The name box holds "A" or nothing, depending on the data row. Either finds the one
        // supplier or material, so Rows() is 2 in all four cases, and the box count of 1 is still
        // the earlier failure.
        QTest::keyClick(nome, Qt::Key_F1);
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE(int(t->messages.boxes.size()), 1);
    }

    void linhaDeCabecalhoNaoEscolhe()
    {
        Novo_Material(base(), QStringLiteral("ARRUELA"));
        Chamador chamador(QStringLiteral("TxtCodigo"));
        QVERIFY(Mostra(chamador));
        t->ctx.Origem_Pesquisa = 2;
        Frm_Pesquisa tela(t->ctx, &chamador);
        QVERIFY(Mostra(tela));
        auto* grid = Controle<Grid>(tela, QStringLiteral("msgrid"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return); // no result yet
        Controle<PictureButton>(tela, QStringLiteral("BT_Localiza"))->click();
        // There is a result now, but the current row is the header. Enter must not take the
        // header's texts for a choice, so the window stays open and the caller gets nothing.
        grid->setRow(0);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(tela.isVisible());
        QVERIFY(chamador.destino->text().isEmpty());
        QVERIFY(chamador.consultas.isEmpty());
    }
};

QTEST_MAIN(TestPesquisa)
#include "tst_pesquisa.moc"
