// The registry windows as a keyboard user meets them: their border, where the
// focus starts, and how the focus moves through the multi-line notes.
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Frm_Categoria.h"
#include "registries/Frm_Fornecedor.h"
#include "registries/Frm_Func.h"
#include "registries/Frm_Pesquisa.h"
#include "registries/Frm_Produtos.h"
#include "registries/Frm_Setor.h"
#include "registries/Frm_Unidade.h"
#include "toolkit/Grid.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// Turns the class name from a data row into a new window without a parent, owned by the caller. A
// name that matches none of the tests below gives the search window, so a data row has to spell
// the name exactly.
std::unique_ptr<QDialog> Cria(const QString& nome, Variaveis& ctx)
{
    if (nome == u"Frm_Categoria")
        return std::make_unique<Frm_Categoria>(ctx);
    if (nome == u"Frm_Unidade")
        return std::make_unique<Frm_Unidade>(ctx);
    if (nome == u"Frm_Func")
        return std::make_unique<Frm_Func>(ctx);
    if (nome == u"Frm_Setor")
        return std::make_unique<Frm_Setor>(ctx);
    if (nome == u"Frm_Produtos")
        return std::make_unique<Frm_Produtos>(ctx);
    if (nome == u"Frm_Fornecedor")
        return std::make_unique<Frm_Fornecedor>(ctx);
    // The search window takes what it searches from the context, so the origin is set before the
    // constructor runs. The value stays in ctx for the rest of the test.
    ctx.Origem_Pesquisa = 2;
    return std::make_unique<Frm_Pesquisa>(ctx);
}

} // namespace

// The tests build a window by name through Cria, show it and look its controls up by object name.
// Qt Test runs init and cleanup around each data row, so a context value changed for one row, such
// as Pula_Codigo, does not reach the next. The windows are locals of the test functions, which
// means that they are destroyed before cleanup drops the context they were built with.
class TestJanelas : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Two categories, units and sectors, so that each list has a second row.
    void Duas_Linhas_Cada()
    {
        Database& base = *t->ctx.Base;
        // In these lists the second entry comes second both by insertion and by alphabet (Limpeza,
        // Pintura; CX, PC; Oficina, Portaria). The keyboard tests expect it on grid row 2, so new
        // names should keep that order.
        for (const char* nome : {"Limpeza", "Pintura"})
            Nova_Categoria(base, QString::fromLatin1(nome));
        Nova_Unidade(base, QStringLiteral("CX"), QStringLiteral("Caixa"));
        Nova_Unidade(base, QStringLiteral("PC"), QStringLiteral("Pacote"));
        for (const char* nome : {"Oficina", "Portaria"})
            base.Consulta_Nomeada(QStringLiteral("SP_INSERT_TAB_SETOR"),
                                  {{QStringLiteral("pDescricao_sr"), QString::fromLatin1(nome)},
                                   {QStringLiteral("presponsavel_sr"), QStringLiteral("Ana")}},
                                  Run::Action);
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    void bordaFixa_data()
    {
        QTest::addColumn<QString>("tela");
        for (const char* nome : {"Frm_Categoria", "Frm_Unidade", "Frm_Func", "Frm_Setor",
                                 "Frm_Produtos", "Frm_Fornecedor", "Frm_Pesquisa"})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    // A resizable window gets a resize strip along its bottom border from the window
    // manager; these screens keep the size they were drawn with, and every control fits.
    void bordaFixa()
    {
        QFETCH(QString, tela);
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        // Equal minimum and maximum sizes are what makes a Qt window fixed; the next check makes
        // sure that the shown window really has that size.
        QCOMPARE(janela->minimumSize(), janela->maximumSize());
        QCOMPARE(janela->size(), janela->minimumSize());
        QVERIFY(!(janela->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(janela->windowFlags() & Qt::WindowMinimizeButtonHint));
        const QRect area = janela->rect();
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            // isVisibleTo asks whether w would show whenever the dialog does, so controls on a tab
            // page that is not current are left out along with hidden ones. Children that are
            // windows of their own are not placed inside the dialog, so their position says
            // nothing here.
            if (!w->isVisibleTo(janela.get()) || w->isWindow())
                continue;
            // A widget's own position is relative to its direct parent, so it is mapped to the
            // dialog first. The whole rectangle has to lie inside: in a dialog 400 pixels wide, a
            // control at x 390 with a width of 20 fails, and its object name is printed.
            const QRect r(w->mapTo(janela.get(), QPoint(0, 0)), w->size());
            QVERIFY2(area.contains(r), qPrintable(w->objectName()));
        }
    }

    void focoInicial_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<bool>("pulaCodigo");
        QTest::addColumn<QString>("campo");
        QTest::newRow("materials: the code") << "Frm_Produtos" << false << "TxtCodigo";
        // The same window appears twice because the context flag moves its first focus from the
        // code to the description.
        QTest::newRow("materials for a movement: the description")
            << "Frm_Produtos" << true << "Txt_Descricao";
        QTest::newRow("suppliers: the company name") << "Frm_Fornecedor" << false << "Txt_Razao";
    }
    // The tabbed screens put the focus in their first field, not on the tab bar, so that
    // what the user types at once lands there.
    void focoInicial()
    {
        QFETCH(QString, tela);
        QFETCH(bool, pulaCodigo);
        QFETCH(QString, campo);
        // Set before the window is built, because the window picks its first field while it opens.
        t->ctx.Pula_Codigo = pulaCodigo;
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        // Caixa gives the widget that takes the keys for a named control, and that is the one Qt
        // reports as having the focus.
        QCOMPARE(QApplication::focusWidget(), Caixa(Controle(*janela, campo)));
        // The keys go to whatever has the focus, not to the expected field, so the next check
        // proves where typing lands. Digits are accepted by the code field and by the text fields
        // alike.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QCOMPARE(Controle<Rotex_Text>(*janela, campo)->Text(), QStringLiteral("12"));
    }

    void tabNasObservacoes_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::newRow("materials") << "Frm_Produtos";
        QTest::newRow("suppliers") << "Frm_Fornecedor";
    }
    // Tab leaves the notes for the next control, as in every other field, instead of
    // writing a tab character into them.
    void tabNasObservacoes()
    {
        QFETCH(QString, tela);
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        auto* obs = Controle<QPlainTextEdit>(*janela, QStringLiteral("Txtobs"));
        auto* abas = Controle<QTabWidget>(*janela, QStringLiteral("SSTab1"));
        // A control on a page that is not current cannot take the focus, so the page that holds
        // the notes is brought to the front first.
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(obs))
                abas->setCurrentIndex(i);
        obs->setFocus(Qt::TabFocusReason);
        QVERIFY(obs->hasFocus());
        QTest::keyClicks(obs, QStringLiteral("fragil"));
        // QPlainTextEdit takes Tab as text unless it is told otherwise. Both checks below are
        // needed: the text must have gained no tab character after "fragil", and the focus must
        // have moved on.
        QTest::keyClick(obs, Qt::Key_Tab);
        QCOMPARE(obs->toPlainText(), QStringLiteral("fragil"));
        QVERIFY(!obs->hasFocus());
    }

    void cabecalhosInteiros_data()
    {
        // tabSaiDaGrade_data uses these rows too, so a window added here is put through both
        // tests.
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("grade");
        QTest::newRow("categories") << "Frm_Categoria"
                                    << "grid1";
        QTest::newRow("units") << "Frm_Unidade"
                               << "grid1";
        QTest::newRow("employees") << "Frm_Func"
                                   << "grid1";
        QTest::newRow("sectors") << "Frm_Setor"
                                 << "grid1";
        // The capital G matters here and in the next row: Qt compares object names with case, and
        // these two windows spell the name differently from the others.
        QTest::newRow("material's suppliers") << "Frm_Produtos"
                                              << "Grid1";
        QTest::newRow("supplier's materials") << "Frm_Fornecedor"
                                              << "Grid1";
    }
    // Every shown column is wide enough for its header text ("Matrícula" was cut off).
    void cabecalhosInteiros()
    {
        QFETCH(QString, tela);
        QFETCH(QString, grade);
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        auto* g = Controle<Grid>(*janela, grade);
        for (int c = 0; c < g->Cols(); ++c) {
            const QString cabecalho = g->TextMatrix(0, c);
            // A column of zero width is hidden, and one without header text has nothing that could
            // be cut off.
            if (g->ColWidth(c) == 0 || cabecalho.isEmpty())
                continue;
            // ColWidth is not in pixels, so it is converted before it is compared with the text's
            // width in the grid's font. The 6 pixels are room around the text: a header 50 pixels
            // wide needs a column of at least 56.
            QVERIFY2(Grid::toPixels(g->ColWidth(c)) >=
                         g->fontMetrics().horizontalAdvance(cabecalho) + 6,
                     qPrintable(cabecalho));
        }
    }

    void linhaPeloTeclado_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        // The expected texts are the second entries put in by Duas_Linhas_Cada, so a window that
        // loads its first row fails.
        QTest::newRow("category") << "Frm_Categoria"
                                  << "TxtDescricao"
                                  << "Pintura";
        QTest::newRow("unit") << "Frm_Unidade"
                              << "Txt_Sigla"
                              << "PC";
        QTest::newRow("sector") << "Frm_Setor"
                                << "Txt_Empresa"
                                << "Portaria";
    }
    // Space on the grid loads the current row as a click does, so no mouse is needed.
    void linhaPeloTeclado()
    {
        QFETCH(QString, tela);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        Duas_Linhas_Cada();
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        auto* g = Controle<Grid>(*janela, QStringLiteral("grid1"));
        g->setFocus(Qt::TabFocusReason);
        // Row 0 is the header, so 2 is the second data row. The row is set directly here;
        // linhaMostradaPeloTeclado gets to it with the arrow key.
        g->setRow(2);
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(Controle<Rotex_Text>(*janela, campo)->Text(), esperado);
    }

    void linhaMostradaPeloTeclado_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("tecla");
        // Two keys for three windows give six data rows. The key is stored as an int to fit the
        // column and is turned back into a Qt::Key when it is pressed.
        for (const auto& [nome, tecla] :
             {std::pair{"Space", int(Qt::Key_Space)}, std::pair{"Enter", int(Qt::Key_Return)}}) {
            QTest::addRow("category, %s", nome) << "Frm_Categoria"
                                                << "TxtDescricao"
                                                << "Pintura" << tecla;
            QTest::addRow("unit, %s", nome) << "Frm_Unidade"
                                            << "Txt_Sigla"
                                            << "PC" << tecla;
            QTest::addRow("sector, %s", nome) << "Frm_Setor"
                                              << "Txt_Empresa"
                                              << "Portaria" << tecla;
        }
    }
    // Reached with Tab, the grid's current row is the first; Down moves to the second,
    // and Space or Enter loads the row shown as current, as a click on it would.
    void linhaMostradaPeloTeclado()
    {
        QFETCH(QString, tela);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        QFETCH(int, tecla);
        Duas_Linhas_Cada();
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        auto* g = Controle<Grid>(*janela, QStringLiteral("grid1"));
        g->setFocus(Qt::TabFocusReason);
        // Checked before the key is pressed, because one Down reaches the expected row 2 only from
        // row 1.
        QCOMPARE(g->Row(), 1);
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(g->Row(), 2);
        QTest::keyClick(g, Qt::Key(tecla));
        QCOMPARE(Controle<Rotex_Text>(*janela, campo)->Text(), esperado);
    }

    void saidaAntesDeGravar_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("antes"); // filled before, "field=text"
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("guardado");
        // These texts are more than labels: saidaAntesDeGravar looks for "F5" at the end of the
        // row's tag to decide how to save, so changing them changes what is tested.
        for (const char* modo : {"F5", "save button"}) {
            // The clean-up turns a run of spaces into one and drops those at the end, so "Ana
            // Maria " is stored as "Ana Maria".
            QTest::addRow("sector, %s", modo)
                << "Frm_Setor"
                << "Txt_Empresa=Portaria"
                << "Txt_Pessoa"
                << "Ana   Maria "
                << "SELECT Responsavel_sr FROM tab_setor WHERE descr_sr = 'Portaria'"
                << "Ana Maria";
            // The query finds the row by its first word, not by the cleaned text. If the spaces
            // were stored as typed, the row would still be found and the difference would show in
            // the comparison.
            QTest::addRow("category, %s", modo)
                << "Frm_Categoria" << QString() << "TxtDescricao"
                << "Material   de  limpeza "
                << "SELECT descricao FROM categoria WHERE descricao LIKE 'Material%'"
                << "Material de limpeza";
            QTest::addRow("supplier, %s", modo)
                << "Frm_Fornecedor" << QString() << "Txt_Razao"
                << "Casa  do Parafuso Ltda "
                << "SELECT razao FROM fornecedor WHERE razao LIKE 'Casa%'"
                << "Casa do Parafuso Ltda";
            // The code's lookup fills the employee before the save checks the name.
            QTest::addRow("employee lookup, %s", modo)
                << "Frm_Func" << QString() << "Txt_Matricula"
                << "77"
                << "SELECT nome FROM funcionario WHERE Cod_Func = 77"
                << "ZULEICA";
        }
    }
    // F5, or the save button (which takes no focus), while the caret is still in a
    // field: the field's leave step (clean-up, lookup) runs before the save.
    void saidaAntesDeGravar()
    {
        QFETCH(QString, tela);
        QFETCH(QString, antes);
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, consulta);
        QFETCH(QString, guardado);
        // Added for all the data rows, though only the employee one uses it. The number and the
        // name must match the "77" and "ZULEICA" given there.
        t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                                      {{QStringLiteral("Pcod"), QStringLiteral("77")},
                                       {QStringLiteral("pNome"), QStringLiteral("ZULEICA")}},
                                      Run::Action);
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        // Splits at the first equals sign: "Txt_Empresa=Portaria" gives the field Txt_Empresa and
        // the text Portaria. The second part runs to the end, so the text may itself hold an
        // equals sign.
        if (!antes.isEmpty())
            Controle<Rotex_Text>(*janela, antes.section(u'=', 0, 0))
                ->setText(antes.section(u'=', 1));
        // Nothing moves the focus between this typing and the save, which is the situation under
        // test.
        Digita(Controle(*janela, campo), digitado);
        // A mouse event is used for the button because it goes through the button's focus policy,
        // as a user's click does; calling click() would skip that.
        if (QString::fromLatin1(QTest::currentDataTag()).endsWith(u"F5"))
            Tecla(Qt::Key_F5);
        else
            QTest::mouseClick(Controle(*janela, QStringLiteral("BT_salvar")), Qt::LeftButton);
        // Boxes with other icons are let through. Information is the icon of the employee window's
        // notice about an empty required field and Critical that of a database error in the search
        // window, so either would mean that the save did not go through.
        for (const auto& caixa : t->messages.boxes)
            QVERIFY2(caixa.icon != MessageService::Information &&
                         caixa.icon != MessageService::Critical,
                     qPrintable(caixa.prompt));
        // Read from the database and not from the field, since the clean-up has to happen before
        // the text is stored.
        QCOMPARE(Um_Texto(*t->ctx.Base, consulta), guardado);
    }

    void tabSaiDaGrade_data() { cabecalhosInteiros_data(); }
    // Tab moves on from a grid to the next control instead of walking the grid's cells.
    void tabSaiDaGrade()
    {
        QFETCH(QString, tela);
        QFETCH(QString, grade);
        // Gives the category grid a data row, so that there are cells for Tab to walk if it still
        // did so.
        Nova_Categoria(*t->ctx.Base, QStringLiteral("Limpeza"));
        const std::unique_ptr<QDialog> janela = Cria(tela, t->ctx);
        QVERIFY(Mostra(*janela));
        auto* g = Controle<Grid>(*janela, grade);
        // Uses findChild because a window without tabs has no SSTab1, and a null result is normal
        // here: the step is then skipped.
        if (auto* abas = janela->findChild<QTabWidget*>(QStringLiteral("SSTab1")))
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(g))
                    abas->setCurrentIndex(i);
        g->setFocus(Qt::TabFocusReason);
        QVERIFY(g->hasFocus());
        QTest::keyClick(g, Qt::Key_Tab);
        QVERIFY(!g->hasFocus());
    }

    // The search name box shows the light-yellow focus colour while it has the focus.
    void nomeDaPesquisaDestacado()
    {
        const std::unique_ptr<QDialog> janela = Cria(QStringLiteral("Frm_Pesquisa"), t->ctx);
        QVERIFY(Mostra(*janela));
        auto* nome = Controle<QLineEdit>(*janela, QStringLiteral("txtnome"));
        nome->setFocus(Qt::TabFocusReason);
        QVERIFY(nome->hasFocus());
        // A point near the right edge at half height, where the empty box has neither text nor
        // caret, so the pixel shows the background.
        const QPoint meio(nome->width() - 6, nome->height() / 2);
        // grab paints the box anew, so the image shows its state at this moment. The second grab,
        // after the focus has gone to the grid, has to be white again.
        QCOMPARE(nome->grab().toImage().pixelColor(meio), QColor(255, 255, 128));
        Controle(*janela, QStringLiteral("msgrid"))->setFocus(Qt::TabFocusReason);
        QCOMPARE(nome->grab().toImage().pixelColor(meio), QColor(255, 255, 255));
    }
};

QTEST_MAIN(TestJanelas)
#include "tst_janelas.moc"
