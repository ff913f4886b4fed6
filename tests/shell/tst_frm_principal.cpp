/*
 * Exercises the main window: captions, status panels, menus, toolbar, access by level, and the
 * ways to leave the program. Each test gets a new context and a window whose session is already
 * open. Tests trigger the real actions, and the context records what follows: screens opened,
 * boxes shown, programs started and requests to end. Screens are opened by name through a
 * registry, so a test registers plain dialogs under the names it needs and compares the list of
 * opened names. Answers, settings and scripts must be in place before the action is triggered.
 */
#include "shell/Frm_Cadastros.h"
#include "shell/Frm_Principal.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Registers a plain screen under a name, as the folders above the shell do.
void Registra(ScreenService& telas, const QString& nome)
{
    // The factory runs later, when a screen is opened, so it holds its own copy of nome instead of
    // a reference to the caller's string. The dialog is empty because only its name matters to
    // these tests.
    telas.registerScreen(nome, [nome](Variaveis&, QWidget* parent) {
        auto tela = std::make_unique<QDialog>(parent);
        tela->setObjectName(nome);
        return tela;
    });
}

// Finds a menu entry by its captions, ignoring the accelerator marks on both sides, so
// "Funcionários" and "&Funcionários" are the same. The menu is needed as well as the entry because
// "Reposição de estoque" stands in two of them. The result is null when nothing matches.
QAction* Entrada(QMainWindow& janela, const QString& menu, const QString& texto)
{
    for (QAction* topo : janela.menuBar()->actions()) {
        // remove() edits the string in place, so it works on copies. Menu bar entries without a
        // submenu, such as Sair, are skipped, since there is nothing to search in them.
        if (QString(topo->text()).remove(u'&') != QString(menu).remove(u'&') || !topo->menu())
            continue;
        for (QAction* a : topo->menu()->actions())
            if (QString(a->text()).remove(u'&') == QString(texto).remove(u'&'))
                return a;
    }
    return nullptr;
}

} // namespace

class TestFrmPrincipal : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    // Built from t->ctx, so it is released before t, both in cleanup() and by the order of these
    // members.
    std::unique_ptr<Frm_Principal> janela;

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        // The splash is not part of these tests.
        t->ctx.intervalos.Timer3 = 60 * 60 * 1000;
        // The interval is set before this line so that the window is built with it: 60 * 60 * 1000
        // ms is one hour, far longer than a test takes.
        janela = std::make_unique<Frm_Principal>(t->ctx);
        // Opens the session. Without this call the menu bar stays disabled and the entries open
        // nothing, as the "no session" rows of nivel() check.
        janela->Abre_Sessao();
    }
    void cleanup()
    {
        janela.reset();
        t.reset();
    }

    void legendaEStatus()
    {
        QCOMPARE(janela->windowTitle(), QStringLiteral(" Tarvo"));
        QCOMPARE(janela->Painel(1), QStringLiteral("22/12/2026"));
        // The panel is the label, the name and two spaces. With no name yet, the space after the
        // colon and those two leave three in a row.
        QCOMPARE(janela->Painel(2), QStringLiteral("Usuário :   "));
        QCOMPARE(janela->Painel(3), QStringLiteral("Nível : "));
        QCOMPARE(janela->Painel(4), QStringLiteral("Tarvo"));
        QCOMPARE(janela->Painel(5), QStringLiteral("NUM"));
        QCOMPARE(janela->Painel(6), QStringLiteral("CAPS"));
        t->ctx.Sessao.Nome_Usuario = QStringLiteral("Ana Paula");
        t->ctx.Sessao.Nivel = QStringLiteral("Supervisor");
        // The panels are compared again only after this call, which writes the new session values
        // into them.
        janela->Escreve_Sessao();
        QCOMPARE(janela->Painel(2), QStringLiteral("Usuário : Ana Paula  "));
        QCOMPARE(janela->Painel(3), QStringLiteral("Nível : Supervisor"));
    }

    // Gives Escreve_Titulo() a widget two levels below the main window. The method is static and
    // receives no window, so it has to find the main window from the widget itself. Both local
    // widgets are destroyed before janela, which is their ancestor.
    void tituloEscritoPorUmaTela()
    {
        QDialog tela(janela.get());
        QWidget campo(&tela);
        Frm_Principal::Escreve_Titulo(&campo, QStringLiteral("Entrada de Material"));
        QCOMPARE(janela->Painel(4), QStringLiteral("Entrada de Material"));
    }

    void menus()
    {
        // The full menu tree in order, with "-" for a separator. Lists are compared whole, so a
        // moved, missing or additional entry fails. Sair has an empty list because it is a plain
        // action in the menu bar.
        const QList<QPair<QString, QStringList>> esperado = {
            {"&Cadastros",
             {"Categorias", "Fornecedores", "&Funcionários", "Materiais", "Unidades", "Setores"}},
            {"&Material",
             {"Entrada", "Saída", "-", "Devolução", "-", "Pedido", "Pedido de compra / Cotação",
              "Reposição de estoque"}},
            {"&Relatórios",
             {"Produtos", "Funcionarios", "Fornecedores", "Estatística de cadastros", "-",
              "Reposição de estoque"}},
            {"Base de Dados",
             {"Backup", "Restaurar", "Caminho do Base de dados", "-",
              "Importar cadastros (CSV)..."}},
            {"&Utilitários", {"Calculadora", "Gerenciador de Senhas"}},
            {"&Ajuda/Suporte",
             {"Ajuda", "Conteúdo", "Dicas do sistema", "Modelo cadastro", "-",
              "Enviar sugestões ou erros", "-", "Pagina do desenvolvedor", "Sobre"}},
            {"&Sair", {}},
        };
        // Builds the same structure from the live menu bar. The marks are removed here and in the
        // expected list, so this test does not fix which letter is the accelerator.
        QList<QPair<QString, QStringList>> achado;
        for (QAction* topo : janela->menuBar()->actions()) {
            QStringList itens;
            if (topo->menu())
                for (QAction* a : topo->menu()->actions())
                    itens << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(u'&'));
            achado.append({topo->text().remove(u'&'), itens});
        }
        // The captions as they read; the accelerators are checked below.
        QList<QPair<QString, QStringList>> lido;
        for (const auto& [menu, itens] : esperado) {
            QStringList semAtalho;
            for (const QString& i : itens)
                semAtalho << QString(i).remove(u'&');
            lido.append({QString(menu).remove(u'&'), semAtalho});
        }
        QCOMPARE(achado, lido);
        QVERIFY(Entrada(*janela, "&Utilitários", "Gerenciador de Senhas")->isEnabled());
    }

    // Every menu and every entry is reached from the keyboard: one accelerator letter each,
    // none twice in one menu (the menu bar counts as a menu).
    void aceleradores()
    {
        // Returns the letter after the first "&" in lower case, so that "&Backup" and "&base"
        // would clash on b. A caption with no mark, or with the mark at its very end, gives a null
        // character, which confere() reports as a failure.
        auto letra = [](const QString& texto) {
            const qsizetype i = texto.indexOf(u'&');
            return i >= 0 && i + 1 < texto.size() ? texto.at(i + 1).toLower() : QChar();
        };
        // Checks one menu at a time with a new set of used letters, so the same letter may serve
        // in two different menus. Separators have no caption and are skipped. The message names
        // both the menu and the entry.
        auto confere = [&](const QString& nome, const QList<QAction*>& acoes) {
            QSet<QChar> usadas;
            for (QAction* a : acoes) {
                if (a->isSeparator())
                    continue;
                const QChar l = letra(a->text());
                QVERIFY2(!l.isNull(), qPrintable(nome + QStringLiteral(": ") + a->text()));
                QVERIFY2(!usadas.contains(l), qPrintable(nome + QStringLiteral(": ") + a->text()));
                usadas.insert(l);
            }
        };
        confere(QStringLiteral("menu bar"), janela->menuBar()->actions());
        for (QAction* topo : janela->menuBar()->actions())
            if (topo->menu())
                confere(topo->text(), topo->menu()->actions());
        QCOMPARE(Entrada(*janela, "Base de Dados", "Backup")->text(), QStringLiteral("&Backup"));
    }

    void toolbar()
    {
        auto* barra = janela->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        QVERIFY(barra);
        // These are the object names of the actions. Other tests find the toolbar buttons by them,
        // so their exact spelling and case matter.
        const QStringList chaves = {"Cadastro",  "Agenda",   "backup", "Financeiro",
                                    "Relatorio", "controle", "ajuda",  "sair"};
        const QStringList dicas = {
            "Cadastro", "Agenda",     "BackUp da Base de Dados",
            "",         "Relatórios", "Utilitários e Configurações do Sistema",
            "Ajuda",    "Sair!"};
        QStringList achadas, achadasDicas;
        for (QAction* a : barra->actions()) {
            achadas << a->objectName();
            achadasDicas << a->toolTip();
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        }
        QCOMPARE(achadas, chaves);
        QCOMPARE(achadasDicas, dicas);
        // Each button has a name for a screen reader, the "$" one too.
        QStringList nomes;
        // The accessible name belongs to the button that the toolbar creates for an action, not to
        // the action, so it is read through widgetForAction(). Financeiro has an empty tool tip,
        // and this name is its only wording checked here.
        for (QAction* a : barra->actions())
            nomes << barra->widgetForAction(a)->accessibleName();
        QCOMPARE(nomes, (QStringList{"Cadastro", "Agenda", "BackUp da Base de Dados", "Financeiro",
                                     "Relatórios", "Utilitários e Configurações do Sistema",
                                     "Ajuda", "Sair!"}));
    }

    // Builds 20 rows: four levels times four entries with a session, then two levels times two
    // entries without one. With a session only "Usuario" is refused, and an empty level passes.
    // Backup opens for all four levels.
    void nivel_data()
    {
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("tela");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<bool>("sessao");
        const QString base = QStringLiteral("Base de Dados");
        for (const QString nivel : {"Usuario", "Supervisor", "Administrador", ""}) {
            const bool abre = nivel != u"Usuario";
            // An empty level would leave the row name without its first part, so a label replaces
            // it. The bytes are kept in a variable because addRow() takes a printf-style format
            // and needs a plain C string.
            const QByteArray n = nivel.isEmpty() ? QByteArray("no login") : nivel.toUtf8();
            QTest::addRow("%s: Restaurar", n.constData()) << nivel << base << "Restaurar"
                                                          << "Frm_Restore" << abre << true;
            QTest::addRow("%s: Caminho", n.constData())
                << nivel << base << "Caminho do Base de dados"
                << "Frm_Abre_Total_Txt" << abre << true;
            QTest::addRow("%s: Senhas", n.constData()) << nivel << "&Utilitários"
                                                       << "Gerenciador de Senhas"
                                                       << "Frm_Cadastro_Senha" << abre << true;
            QTest::addRow("%s: Backup is not tested", n.constData())
                << nivel << base << "Backup"
                << "Frm_Back_UP" << true << true;
        }
        // Before a login (or after one that failed) no level passes, and nothing opens.
        for (const QString nivel : {"", "Administrador"}) {
            const QByteArray n = nivel.isEmpty() ? QByteArray("empty") : nivel.toUtf8();
            QTest::addRow("no session, %s: Senhas", n.constData())
                << nivel << "&Utilitários"
                << "Gerenciador de Senhas"
                << "Frm_Cadastro_Senha" << false << false;
            QTest::addRow("no session, %s: Backup", n.constData())
                << nivel << base << "Backup"
                << "Frm_Back_UP" << false << false;
        }
    }
    void nivel()
    {
        QFETCH(QString, nivel);
        QFETCH(QString, menu);
        QFETCH(QString, entrada);
        QFETCH(QString, tela);
        QFETCH(bool, abre);
        QFETCH(bool, sessao);
        Registra(t->screens, QStringLiteral("Frm_Restore"));
        Registra(t->screens, QStringLiteral("Frm_Back_UP"));
        if (!sessao) {
            // Replaces the window from init() with one on which Abre_Sessao() has not been called.
            janela = std::make_unique<Frm_Principal>(t->ctx);
            QVERIFY(!janela->menuBar()->isEnabled());
        }
        // The level is set after the window was built, so the check has to read it when the entry
        // is triggered and not at construction.
        t->ctx.Sessao.Nivel = nivel;
        QAction* acao = Entrada(*janela, menu, entrada);
        QVERIFY(acao);
        // trigger() acts on the action directly and does not go through the disabled menu bar, so
        // the refusal without a session has to come from the handling of the entry.
        acao->trigger();
        QCOMPARE(t->screens.opened, abre ? QStringList{tela} : QStringList{});
        // A refusal for lack of level is announced with a box, whereas a refusal for lack of a
        // session is silent.
        if (abre || !sessao) {
            QVERIFY(t->messages.boxes.empty());
        } else {
            QCOMPARE(int(t->messages.boxes.size()), 1);
            QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Usuario sem permissoes"));
            QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
            QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        }
    }

    // Pairs each menu entry with the screen name it must ask for. Frm_Reposicao appears twice
    // because two menus lead to it.
    void telasPorNome_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("tela");
        QTest::newRow("Categorias") << "&Cadastros"
                                    << "Categorias"
                                    << "Frm_Categoria";
        QTest::newRow("Fornecedores") << "&Cadastros"
                                      << "Fornecedores"
                                      << "Frm_Fornecedor";
        QTest::newRow("Funcionarios") << "&Cadastros"
                                      << "&Funcionários"
                                      << "Frm_Func";
        QTest::newRow("Materiais") << "&Cadastros"
                                   << "Materiais"
                                   << "Frm_Produtos";
        QTest::newRow("Unidades") << "&Cadastros"
                                  << "Unidades"
                                  << "Frm_Unidade";
        QTest::newRow("Setores") << "&Cadastros"
                                 << "Setores"
                                 << "Frm_Setor";
        QTest::newRow("Entrada") << "&Material"
                                 << "Entrada"
                                 << "Frm_Estoque_Entrada";
        QTest::newRow("Saida") << "&Material"
                               << "Saída"
                               << "Frm_Retirada";
        QTest::newRow("Devolucao") << "&Material"
                                   << "Devolução"
                                   << "Frm_Materiais_Defeito";
        QTest::newRow("Pedido") << "&Material"
                                << "Pedido"
                                << "Frm_Solicitacao_Interna";
        QTest::newRow("Pedido de compra") << "&Material"
                                          << "Pedido de compra / Cotação"
                                          << "Frm_Pedido_Material";
        QTest::newRow("Estatistica") << "&Relatórios"
                                     << "Estatística de cadastros"
                                     << "Frm_Auditoria";
        QTest::newRow("Reposicao") << "&Relatórios"
                                   << "Reposição de estoque"
                                   << "Frm_Reposicao";
        QTest::newRow("Reposicao no Material") << "&Material"
                                               << "Reposição de estoque"
                                               << "Frm_Reposicao";
        QTest::newRow("Dicas") << "&Ajuda/Suporte"
                               << "Dicas do sistema"
                               << "Frm_dicas";
        QTest::newRow("Sugestoes") << "&Ajuda/Suporte"
                                   << "Enviar sugestões ou erros"
                                   << "Frm_Sugestao";
        QTest::newRow("Sobre") << "&Ajuda/Suporte"
                               << "Sobre"
                               << "Frm_Sobre";
    }
    void telasPorNome()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entrada);
        QFETCH(QString, tela);
        QAction* acao = Entrada(*janela, menu, entrada);
        QVERIFY(acao);
        // Not built yet: a short notice, nothing opened.
        acao->trigger();
        // The name is not registered at this point, so the entry must show a notice and must not
        // record an opened screen.
        QVERIFY(t->screens.opened.isEmpty());
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        QVERIFY(t->messages.boxes[0].prompt.contains(u"próxima versão"));
        // Registered: it opens.
        Registra(t->screens, tela);
        // The same action is triggered again, in the same window. The name must therefore be
        // looked up at each trigger, and a screen registered late still opens.
        acao->trigger();
        QCOMPARE(t->screens.opened, QStringList{tela});
        // Still the one box from the first attempt: opening a registered screen adds no notice.
        QCOMPARE(int(t->messages.boxes.size()), 1);
    }

    // These four help entries are present in the menu, but triggering them opens no screen and
    // shows no box.
    void entradasSemAcao()
    {
        for (const QString texto :
             {"Ajuda", "Conteúdo", "Modelo cadastro", "Pagina do desenvolvedor"})
            Entrada(*janela, "&Ajuda/Suporte", texto)->trigger();
        QVERIFY(t->screens.opened.isEmpty());
        QVERIFY(t->messages.boxes.empty());
    }

    void calculadora_data()
    {
        QTest::addColumn<QString>("configurada");
        QTest::addColumn<bool>("inicia");
        QTest::addColumn<QStringList>("tentadas");
        QTest::addColumn<bool>("mensagem");
        // The usual programs, in the order in which they are tried once the configured one has
        // failed or none is set.
        const QStringList usuais = {"gnome-calculator", "kcalc",         "galculator",
                                    "mate-calc",        "qalculate-gtk", "xcalc"};
        QTest::newRow("from the settings") << "minha-calc --modo simples" << true
                                           << QStringList{"minha-calc --modo simples"} << false;
        QTest::newRow("first usual one") << "" << true << QStringList{"gnome-calculator"} << false;
        // The configured program and the six usual ones all fail, which makes seven attempts, and
        // only then does the message appear. In the first row the configured command starts at
        // once, so the list of attempts ends after one.
        QTest::newRow("none starts")
            << "minha-calc" << false << (QStringList{"minha-calc"} + usuais) << true;
    }
    void calculadora()
    {
        QFETCH(QString, configurada);
        QFETCH(bool, inicia);
        QFETCH(QStringList, tentadas);
        QFETCH(bool, mensagem);
        // Written after the window was built, so the setting must be read when the entry is used.
        // An empty value counts as not configured and is not itself tried.
        t->settings->setValue(QStringLiteral("programs/calculator"), configurada);
        // One switch for all programs: either the first attempt succeeds or none does.
        t->system.canStart = inicia;
        Entrada(*janela, "&Utilitários", "Calculadora")->trigger();
        QCOMPARE(t->system.started, tentadas);
        QCOMPARE(t->messages.boxes.size() == 1, mensagem);
        if (mensagem) {
            QCOMPARE(t->messages.boxes[0].icon, MessageService::Exclamation);
            QVERIFY(t->messages.boxes[0].prompt.contains(u"calculadora"));
        }
    }

    void sairToolbar_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<int>("encerrado");
        QTest::newRow("Yes") << int(MessageService::AnswerYes) << 1;
        QTest::newRow("No") << int(MessageService::AnswerNo) << 0;
    }
    void sairToolbar()
    {
        QFETCH(int, resposta);
        QFETCH(int, encerrado);
        // Queued beforehand because the question is asked and answered inside trigger().
        t->messages.answer(MessageService::Answer(resposta));
        janela->findChild<QAction*>(QStringLiteral("sair"))->trigger();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt,
                 QStringLiteral("Deseja realmente sair do programa ?"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Question);
        QCOMPARE(t->messages.boxes[0].buttons, MessageService::YesNo);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Mensagem de Sistema"));
        // Counts the requests to end the program: one after Yes, none after No.
        QCOMPARE(t->system.ended, encerrado);
    }

    void fecharEncerra_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
        QTest::newRow("menu Sair") << "menu";
    }
    // Unlike the toolbar button, these three ways out ask no question.
    void fecharEncerra()
    {
        QFETCH(QString, como);
        // The window must be on screen first, or the final check that it is no longer visible
        // would prove nothing.
        QVERIFY(Mostra(*janela));
        if (como == u"esc")
            QTest::keyClick(janela.get(), Qt::Key_Escape);
        else if (como == u"close")
            janela->close();
        else
            janela->menuBar()->actions().last()->trigger();
        // Exactly one request to end, so a way out that also closes the window must not count
        // twice.
        QCOMPARE(t->system.ended, 1);
        QVERIFY(t->messages.boxes.empty());
        QVERIFY(!janela->isVisible());
    }

    // After a screen has closed (and after the start-up) the keyboard is the main
    // window's again: Esc, as the platform delivers it, ends the program.
    void escDepoisDeUmaTela_data()
    {
        QTest::addColumn<QString>("passo");
        QTest::newRow("after a screen") << "tela";
        QTest::newRow("after the start-up") << "inicio";
    }
    void escDepoisDeUmaTela()
    {
        QFETCH(QString, passo);
        Registra(t->screens, QStringLiteral("Frm_Categoria"));
        // Stands for a user who works in a screen and leaves it. exec() blocks, so the steps are
        // timers that fire inside its event loop: the first puts focus in a field and activates
        // the dialog, and 50 ms later the second rejects it. Both timers are tied to d and cannot
        // fire after it is gone. The reference stays valid because exec() returns only after the
        // dialog has closed.
        auto Roda = [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d] {
                auto* campo = new QLineEdit(&d);
                campo->setFocus();
                d.activateWindow();
                QTimer::singleShot(50, &d, [&d] { d.reject(); });
            });
            return d.exec();
        };
        t->screens.scripts[QStringLiteral("Frm_Categoria")] = Roda;
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = Roda;
        janela->show();
        janela->activateWindow();
        // The main window must really be active before the screen takes the focus, otherwise there
        // would be nothing to give back.
        QVERIFY(QTest::qWaitForWindowActive(janela.get()));
        if (passo == u"tela") {
            Entrada(*janela, "&Cadastros", "Categorias")->trigger();
        } else {
            // init() set this timer to an hour. An interval of 0 makes the start-up screen come on
            // the next pass of the event loop, and the wait below lets that loop run.
            janela->Timer3()->setInterval(0);
            janela->Timer3()->start();
            QTRY_VERIFY(t->screens.opened.contains(u"Frm_Inicial"));
        }
        // Activation arrives through the window system after the dialog has closed, so the test
        // waits for it instead of checking once.
        QTRY_VERIFY(QApplication::activeWindow() == janela.get());
        // Sent to whichever window has the focus and not to janela by name. If the focus had not
        // come back, the key would go elsewhere and the program would not end.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QCOMPARE(t->system.ended, 1);
    }

    // Covers the toolbar buttons that open a screen directly; sair is tested in sairToolbar().
    void toolbarAbre_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("tela");
        QTest::newRow("Cadastro") << "Cadastro"
                                  << "Frm_Cadastros";
        QTest::newRow("backup") << "backup"
                                << "Frm_Back_UP";
        QTest::newRow("Relatorio") << "Relatorio"
                                   << "Frm_Rels";
        QTest::newRow("ajuda") << "ajuda"
                               << "Frm_Sobre";
    }
    void toolbarAbre()
    {
        QFETCH(QString, chave);
        QFETCH(QString, tela);
        for (const QString nome : {"Frm_Back_UP", "Frm_Rels", "Frm_Sobre"})
            Registra(t->screens, nome);
        janela->findChild<QAction*>(chave)->trigger();
        QCOMPARE(t->screens.opened, QStringList{tela});
    }

    void lancadorCadastros()
    {
        for (const QString nome : {"Frm_Produtos", "Frm_Func", "Frm_Fornecedor", "Frm_Categoria"})
            Registra(t->screens, nome);
        // A local object with janela as parent: it is destroyed at the end of the test, before
        // cleanup() releases the window.
        Frm_Cadastros lancador(t->ctx, janela.get());
        QCOMPARE(lancador.windowTitle(), QStringLiteral("Cadastro Gerais"));
        QStringList textos;
        const auto botoes = lancador.findChildren<QPushButton*>();
        // Captions and opened screens are gathered in the same pass, so comparing both lists ties
        // each button to its screen: the second button is Funcionario and opens Frm_Func.
        for (QPushButton* b : botoes) {
            textos << b->text().remove(u'&');
            b->click();
        }
        QCOMPARE(textos, (QStringList{"Material", "Funcionario", "Fornecedor", "Categoria"}));
        QCOMPARE(t->screens.opened,
                 (QStringList{"Frm_Produtos", "Frm_Func", "Frm_Fornecedor", "Frm_Categoria"}));
        // Shown only now, since click() needs no visible window, whereas the Esc check has to
        // start from a visible one.
        QVERIFY(Mostra(lancador));
        QTest::keyClick(&lancador, Qt::Key_Escape);
        QVERIFY(!lancador.isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need. The generated moc code is included
// after it because the class is declared in this .cpp.
QTEST_MAIN(TestFrmPrincipal)
#include "tst_frm_principal.moc"
