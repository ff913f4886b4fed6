// Every way out of the splash and the login: nothing in the main window is usable
// until a login succeeded (or the installation asks for none).

#include "shell/Frm_Inicial.h"
#include "shell/Frm_Principal.h"
#include "shell/Frm_Senha.h"
#include "shell/Startup.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace {

using Acao = std::function<void(QDialog&)>;

// The stored flag is the inverse of the argument: pede true writes Pcod false, and the login is
// then asked for. The tests call this before they build Startup, so the choice is in the database
// when the start sequence reads it.
void Ajusta_Login(Variaveis& ctx, bool pede)
{
    // tab_config.login true means: no login.
    ctx.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_LOGIN"),
                               {{QStringLiteral("Pcod"), !pede}}, Run::Action);
}

// The ways a user (or the window manager) may try to close a window.
void Tenta_Fechar(QDialog& d, const QString& como)
{
    // Sent as a key press, so Esc passes through the dialog's own key handling instead of going
    // straight to reject().
    if (como == u"Esc") {
        QTest::keyClick(&d, Qt::Key_Escape);
    } else if (como == u"Alt+F4") {
        // Qt leaves Alt+F4 to the window manager, which sends a close request.
        QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        QCloseEvent pedido;
        // sendEvent delivers before it returns, so the dialog has already answered the request
        // when the caller looks at isVisible(). It does not take ownership either, which is why
        // the event may live on the stack.
        QApplication::sendEvent(&d, &pedido);
    } else if (como == u"close") {
        d.close();
    } else if (como == u"reject") {
        d.reject();
    } else if (como == u"F3") {
        QTest::keyClick(&d, Qt::Key_F3);
    } else if (como == u"Cancelar") {
        // The cast is unchecked, so "Cancelar" may be used with a Frm_Senha only; the rows for the
        // splash leave it out.
        static_cast<Frm_Senha&>(d).BtnCancelar_Click();
    }
}

// Runs a screen modally with a step taken inside its loop; a screen that the step
// did not close is hidden after a while, so a test never hangs on it.
int Roda(QDialog& d, const Acao& passo)
{
    // Queued before exec() and run once its loop turns, so passo meets a dialog that is already
    // shown. With d as context, a timer still pending is dropped when the dialog is destroyed.
    QTimer::singleShot(0, &d, [&d, passo] { passo(d); });
    // Hiding a dialog ends its exec() with Rejected, the same result as a cancelled login. A test
    // that must tell the two apart records isVisible() right after its step.
    QTimer::singleShot(3000, &d, [&d] { d.hide(); });
    return d.exec();
}

} // namespace

// The scripts stored in t->screens stand in for showing a screen: they receive the real dialog and
// return its result. Startup is a local of the tests, built on t->ctx, so it is gone before
// cleanup() frees the context.
class TestSessao : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    void Registra(const QString& nome)
    {
        // The fake records a screen only if its name is registered; an unknown name gives -1 and
        // leaves no trace. Without these empty dialogs Nada_Abre would pass even if an action did
        // ask for a screen.
        t->screens.registerScreen(nome, [nome](Variaveis&, QWidget* parent) {
            auto d = std::make_unique<QDialog>(parent);
            d->setObjectName(nome);
            return d;
        });
    }

    // Triggers every menu entry and toolbar button but leaving: none may open a screen
    // or start a program.
    void Nada_Abre(Frm_Principal& janela)
    {
        // A copy taken first, so screens opened earlier, such as the splash and the login, do not
        // count.
        const QStringList antes = t->screens.opened;
        for (QAction* a : janela.findChildren<QAction*>()) {
            const QString nome = a->objectName();
            // An action that owns a submenu only leads to further actions, and findChildren
            // returns those as well.
            if (nome == u"mnuSair" || nome == u"sair" || a->menu())
                continue;
            // trigger() goes to the action itself, not through the menu bar or the toolbar, so the
            // disabled bars checked below do not stop it on their own.
            a->trigger();
        }
        // A failed check leaves this method only; the test that called it runs on, though it is
        // marked as failed.
        QCOMPARE(t->screens.opened, antes);
        QVERIFY(t->system.started.isEmpty());
        QVERIFY(!janela.Sessao_Aberta());
        QVERIFY(!janela.menuBar()->isEnabled());
        QVERIFY(!janela.findChild<QToolBar*>(QStringLiteral("Toolbar1"))->isEnabled());
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        // Has to come before the stored query below, because ctx.Base is null until the database
        // is attached.
        t->withDatabase();
        // The one user the tests log in with. The name shown in panel 2 and the level in
        // Sessao.Nivel come from this row.
        t->ctx.Base->Consulta_Nomeada(
            QStringLiteral("SP_SENHA_INC"),
            {{QStringLiteral("Pusuario"), QStringLiteral("MARIA")},
             {QStringLiteral("pNome_Usuario"), QStringLiteral("Maria Silva")},
             {QStringLiteral("pSenha"), QStringLiteral("m1")},
             {QStringLiteral("pnivel"), QStringLiteral("Supervisor")}},
            Run::Action);
        // Frm_Inicial and Frm_Senha are not replaced here: the scripts cast to the real login
        // class and need the splash's real timers.
        for (const char* nome : {"Frm_Restore", "Frm_Back_UP", "Frm_dicas", "Frm_Categoria",
                                 "Frm_Produtos", "Frm_Sobre"})
            Registra(QString::fromLatin1(nome));
    }
    void cleanup() { t.reset(); }

    void splashNaoFecha_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Alt+F4, close request") << "Alt+F4";
        QTest::newRow("close") << "close";
        QTest::newRow("reject") << "reject";
    }
    // The splash stays until its timers have led to the login.
    void splashNaoFecha()
    {
        QFETCH(QString, como);
        Ajusta_Login(t->ctx, true);
        // Keeps the splash waiting long enough for Roda's zero timer to try closing it before the
        // login comes up.
        t->ctx.intervalos.Timer1 = 300;
        Startup inicio(t->ctx);
        bool splashVisivel = false;
        bool splashNoLogin = false;
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = [&](QDialog& d) {
            return Roda(d, [&](QDialog& splash) {
                Tenta_Fechar(splash, como);
                splashVisivel = splash.isVisible();
            });
        };
        // Runs while the splash is still inside its own exec(). The login is never shown: the
        // fields are filled, OK is called directly, and result() holds what accepting or rejecting
        // left behind.
        t->screens.scripts[QStringLiteral("Frm_Senha")] = [&](QDialog& d) {
            splashNoLogin = d.parentWidget() && d.parentWidget()->isVisible();
            auto& login = static_cast<Frm_Senha&>(d);
            login.txtUser()->setText(QStringLiteral("MARIA"));
            login.txtSenha()->setText(QStringLiteral("m1"));
            login.BtnOK_Click();
            return login.result();
        };
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        Frm_Principal& janela = *inicio.principal();
        // Inicia() returns with nothing opened yet, so the screens come from events handled during
        // this wait. The splash's exec() nests inside it, and the attempt to close has been made
        // by the time the wait ends.
        QTRY_VERIFY_WITH_TIMEOUT(t->screens.opened.contains(u"Frm_Inicial"), 2000);
        QVERIFY(splashVisivel);
        QTRY_VERIFY_WITH_TIMEOUT(janela.Sessao_Aberta(), 5000);
        QVERIFY(splashNoLogin);
        // Only the first two are compared, since the tips may follow the login.
        QCOMPARE(t->screens.opened.mid(0, 2), (QStringList{"Frm_Inicial", "Frm_Senha"}));
        QCOMPARE(t->system.ended, 0);
        QCOMPARE(janela.Painel(2), QStringLiteral("Usuário : Maria Silva  "));
        QVERIFY(janela.menuBar()->isEnabled());
    }

    void loginSemOkEncerra_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("F3") << "F3";
        QTest::newRow("Cancelar") << "Cancelar";
        QTest::newRow("Alt+F4, close request") << "Alt+F4";
        QTest::newRow("close") << "close";
        QTest::newRow("reject") << "reject";
    }
    void loginSemOkEncerra()
    {
        QFETCH(QString, como);
        Ajusta_Login(t->ctx, true);
        Startup inicio(t->ctx);
        bool splashTerminou = false;
        bool loginVisivel = true;
        // Neither Rejected (0) nor Accepted (1), so a login that never opened cannot pass.
        // loginVisivel starts as true for the same reason.
        int resultado = -1;
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = [&](QDialog& d) {
            const int r = d.exec();
            splashTerminou = true;
            return r;
        };
        t->screens.scripts[QStringLiteral("Frm_Senha")] = [&](QDialog& d) {
            resultado = Roda(d, [&](QDialog& login) {
                // A user name is typed and then abandoned; Sessao.Usuario must still be empty
                // afterwards.
                static_cast<Frm_Senha&>(login).txtUser()->setText(QStringLiteral("MARIA"));
                Tenta_Fechar(login, como);
                loginVisivel = login.isVisible();
            });
            return resultado;
        };
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        Frm_Principal& janela = *inicio.principal();
        // Before the splash: nothing opens either.
        Nada_Abre(janela);
        QTRY_VERIFY_WITH_TIMEOUT(splashTerminou, 5000);
        QVERIFY(!loginVisivel);
        QCOMPARE(resultado, int(QDialog::Rejected));
        // The fake only counts requests to end the program, so the test runs on and can examine
        // the window that is left.
        QCOMPARE(t->system.ended, 1);
        QVERIFY(t->ctx.Sessao.Usuario.isEmpty());
        // The splash went no further: no tips, the panels still empty.
        QTest::qWait(100);
        QCOMPARE(t->screens.opened, (QStringList{"Frm_Inicial", "Frm_Senha"}));
        // The text is "Usuário : ", the name and two spaces; with an empty name three spaces
        // follow the colon.
        QCOMPARE(janela.Painel(2), QStringLiteral("Usuário :   "));
        Nada_Abre(janela);
        QVERIFY(t->messages.boxes.empty());
        QVERIFY(!QApplication::overrideCursor());
        // Leaving still works.
        QTest::keyClick(&janela, Qt::Key_Escape);
        // One request came from the cancelled login and this key adds the second, so the count
        // goes from 1 to 2.
        QCOMPARE(t->system.ended, 2);
    }

    // A wrong password keeps the login; only a good one opens the session.
    void senhaErradaNaoAbre()
    {
        Ajusta_Login(t->ctx, true);
        Startup inicio(t->ctx);
        bool splashTerminou = false;
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = [&](QDialog& d) {
            const int r = d.exec();
            splashTerminou = true;
            return r;
        };
        t->screens.scripts[QStringLiteral("Frm_Senha")] = [&](QDialog& d) {
            return Roda(d, [&](QDialog& tela) {
                auto& login = static_cast<Frm_Senha&>(tela);
                login.txtUser()->setText(QStringLiteral("MARIA"));
                login.txtSenha()->setText(QStringLiteral("errada"));
                login.BtnOK_Click();
                // Inside a lambda a failed QVERIFY leaves just the lambda. The login would then
                // stay open until Roda hides it.
                QVERIFY(login.isVisible());
                QVERIFY(!inicio.principal()->Sessao_Aberta());
                login.txtSenha()->setText(QStringLiteral("m1"));
                login.BtnOK_Click();
            });
        };
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QTRY_VERIFY_WITH_TIMEOUT(splashTerminou, 5000);
        QVERIFY(inicio.principal()->Sessao_Aberta());
        QCOMPARE(t->system.ended, 0);
        QCOMPARE(t->ctx.Sessao.Nivel, QStringLiteral("Supervisor"));
        // The reverse of Nada_Abre: with a session open the same kind of trigger must reach its
        // screen.
        inicio.principal()->findChild<QAction*>(QStringLiteral("mnuSenhas"))->trigger();
        QCOMPARE(t->screens.opened.last(), QStringLiteral("Frm_Cadastro_Senha"));
    }

    // Login switched off by the installation: the empty session opens everything.
    void semLoginAbre()
    {
        Ajusta_Login(t->ctx, false);
        Startup inicio(t->ctx);
        bool splashTerminou = false;
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = [&](QDialog& d) {
            const int r = d.exec();
            splashTerminou = true;
            return r;
        };
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QTRY_VERIFY_WITH_TIMEOUT(splashTerminou, 5000);
        Frm_Principal& janela = *inicio.principal();
        // The session counts as open although nobody logged in, so Sessao_Aberta() cannot be
        // replaced by a test for a user name.
        QVERIFY(janela.Sessao_Aberta());
        QVERIFY(janela.menuBar()->isEnabled());
        janela.findChild<QAction*>(QStringLiteral("mnuRestaurar"))->trigger();
        QCOMPARE(t->screens.opened.last(), QStringLiteral("Frm_Restore"));
    }
};

QTEST_MAIN(TestSessao)
#include "tst_sessao.moc"
