/*
 * Checks the login dialog against a test database: who gets in, what lands in Sessao, how a
 * password stored in clear becomes a coded one, and how keys, focus and name completion behave.
 * init() gives each case and each data row a new context holding ADMIN, ADRIANA with a coded
 * password and CARLOS with a clear one. The dialog works on that context, and the checks read its
 * effects from Sessao, from the recorded message boxes and opened screens, and from the account
 * row. primeiroUso builds its own context, because it needs a data file without the two added
 * accounts.
 */
#include "data/Password.h"
#include "shell/Frm_Senha.h"
#include "shell/Frm_Troca_Senha.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Stores senha exactly as passed, so the caller decides whether the account holds a coded or a
// clear password.
void Cria_Conta(Variaveis& ctx, const QString& usuario, const QString& nome, const QString& senha,
                const QString& nivel)
{
    ctx.Base->Consulta_Nomeada(QStringLiteral("SP_SENHA_INC"),
                               {{QStringLiteral("Pusuario"), usuario},
                                {QStringLiteral("pNome_Usuario"), nome},
                                {QStringLiteral("pSenha"), senha},
                                {QStringLiteral("pnivel"), nivel}},
                               Run::Action);
}

// Reads the stored password from the account row, past the dialog, so a test can see what a login
// or a change really wrote. An unknown user gives an invalid QVariant instead of a read from a row
// that isn't there.
QVariant Senha_Guardada(Variaveis& ctx, const QString& usuario)
{
    const Rows conta = ctx.Base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                                  {{QStringLiteral("Pusuario"), usuario}});
    return conta.found() ? conta.first().value(u"Senha") : QVariant();
}

} // namespace

class TestFrmSenha : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can replace the whole context, with its database, Sessao and
    // recorded boxes, between cases.
    std::unique_ptr<TestContext> t;

    // A data file with a second account, so the first-run question stays away.
    void Base_Com_Contas()
    {
        // The database has to come first, since Cria_Conta runs its query through ctx.Base.
        t->withDatabase();
        // ADRIANA is coded and CARLOS clear, so the same data covers both forms of a stored
        // password. ADRIANA also shares the prefix AD with ADMIN, which the completion rows depend
        // on.
        Cria_Conta(t->ctx, QStringLiteral("ADRIANA"), QStringLiteral("Adriana Souza"),
                   Codifica_Senha(QStringLiteral("adr123"), 1000), QStringLiteral("Supervisor"));
        Cria_Conta(t->ctx, QStringLiteral("CARLOS"), QStringLiteral("Carlos Lima"),
                   QStringLiteral("Segredo"), QStringLiteral("Usuario"));
    }

private slots:
    // Qt Test calls this before each test function and, where there is data, before each row. An
    // account recoded or changed by one row is therefore back in its first state for the next.
    void init()
    {
        t = std::make_unique<TestContext>();
        Base_Com_Contas();
    }
    // Qt Test runs this even after a failed check has left the test function early, so no context
    // lives on into the next case.
    void cleanup() { t.reset(); }

    void carregaListaDataELimites()
    {
        Frm_Senha tela(t->ctx);
        QStringList lista;
        for (int i = 0; i < tela.List4()->count(); ++i)
            lista << tela.List4()->item(i)->text();
        // The list starts with an empty entry, so the first account sits at index 1, not 0.
        QCOMPARE(lista, (QStringList{QString(), QStringLiteral("ADMIN"), QStringLiteral("ADRIANA"),
                                     QStringLiteral("CARLOS")}));
        QVERIFY(tela.List4()->isHidden());
        // The expected moment is fixed, so the dialog has to take the time from the test context
        // and not from the machine's clock. Reading the text as a property avoids tying the check
        // to the widget class of Label1.
        QCOMPARE(tela.findChild<QWidget*>(QStringLiteral("Label1"))->property("text").toString(),
                 QStringLiteral("terça-feira, 22 dezembro 2026  -  09:30:15"));
        // QLineEdit applies maxLength to setText as well, so a password used in these tests
        // arrives whole only if it has at most 10 characters.
        QCOMPARE(tela.txtUser()->maxLength(), 15);
        QCOMPARE(tela.txtSenha()->maxLength(), 10);
        QCOMPARE(tela.txtSenha()->echoMode(), QLineEdit::Password);
        QVERIFY(t->messages.boxes.empty());
    }

    // Each row gives the typed user and password, the outcome, and the box expected on a refusal.
    // Rows that log in leave message and title empty, because entra() returns before comparing
    // them.
    void entra_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("entra");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("hash form") << "ADRIANA"
                                   << "adr123" << true << ""
                                   << "";
        QTest::newRow("clear form, same characters") << "CARLOS"
                                                     << "Segredo" << true << ""
                                                     << "";
        // Case counts for a password stored in clear: Segredo logs in, segredo is refused.
        QTest::newRow("clear form, other case")
            << "CARLOS"
            << "segredo" << false << "Senha Inválida! Tente Novamente ..."
            << "Password...";
        // The trailing blank makes eight characters out of seven; the refusal shows that the field
        // isn't trimmed before the comparison.
        QTest::newRow("clear form with a blank")
            << "CARLOS"
            << "Segredo " << false << "Senha Inválida! Tente Novamente ..."
            << "Password...";
        QTest::newRow("wrong password")
            << "ADRIANA"
            << "adr124" << false << "Senha Inválida! Tente Novamente ..."
            << "Password...";
        // adr123 is a valid password of another account, yet the box is about the user, so the
        // name is judged first. The expected prompt ends in a blank, which QCOMPARE counts.
        QTest::newRow("unknown user")
            << "NINGUEM"
            << "adr123" << false << "Usuário Inválido! Tente Novamente ... "
            << "Login...";
        QTest::newRow("empty password") << "ADRIANA"
                                        << "" << false << "Senha Inválida! Tente Novamente ..."
                                        << "Password...";
    }
    void entra()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(bool, entra);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        Frm_Senha tela(t->ctx);
        // The window has to be shown, because the refusal branch checks visibility and the focused
        // widget.
        QVERIFY(Mostra(tela));
        tela.txtUser()->setText(usuario);
        tela.txtSenha()->setText(senha);
        tela.BtnOK_Click();
        if (entra) {
            QVERIFY(t->messages.boxes.empty());
            QCOMPARE(tela.result(), int(QDialog::Accepted));
            QCOMPARE(t->ctx.Sessao.Usuario, usuario);
            QVERIFY(!t->ctx.Sessao.Cod_user.isEmpty());
            return;
        }
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, titulo);
        QVERIFY(tela.isVisible());
        // A refused login must leave Sessao as init() delivered it, with no user.
        QVERIFY(t->ctx.Sessao.Usuario.isEmpty());
        // The title tells which field was refused. A bad password is cleared and gets the focus,
        // so the user can type again at once; a bad user name sends the focus back to txtUser.
        if (titulo == u"Password...") {
            QVERIFY(tela.txtSenha()->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), tela.txtSenha());
        } else {
            QCOMPARE(QApplication::focusWidget(), tela.txtUser());
        }
    }

    void sessaoPreenchida()
    {
        Frm_Senha tela(t->ctx);
        tela.txtUser()->setText(QStringLiteral("ADRIANA"));
        tela.txtSenha()->setText(QStringLiteral("adr123"));
        tela.BtnOK_Click();
        QCOMPARE(t->ctx.Sessao.Usuario, QStringLiteral("ADRIANA"));
        QCOMPARE(t->ctx.Sessao.Nome_Usuario, QStringLiteral("Adriana Souza"));
        QCOMPARE(t->ctx.Sessao.Nivel, QStringLiteral("Supervisor"));
        // Cria_Conta passes no Cod_user, so the expected value is read back from the account
        // instead of being written here as a constant.
        const Rows conta = t->ctx.Base->Consulta_Nomeada(
            QStringLiteral("SP_SENHA"), {{QStringLiteral("Pusuario"), QStringLiteral("ADRIANA")}});
        QCOMPARE(t->ctx.Sessao.Cod_user, conta.first().text(u"Cod_user"));
    }

    void hashDigitadoNaoEntra()
    {
        const QString hash = Senha_Guardada(t->ctx, QStringLiteral("ADRIANA")).toString();
        // Secures the setup: with a clear password in the row, typing the stored text would be a
        // normal login and the case would prove nothing.
        QVERIFY(Senha_Codificada(hash));
        Frm_Senha tela(t->ctx);
        tela.txtUser()->setText(QStringLiteral("ADRIANA"));
        tela.txtSenha()->setText(hash);
        tela.BtnOK_Click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Password..."));
    }

    // A good login with a clear password rewrites the row in coded form. The first check pins the
    // clear starting state, without which an account that was coded from the start would pass too.
    void senhaEmClaroRecodificada()
    {
        QCOMPARE(Senha_Guardada(t->ctx, QStringLiteral("CARLOS")).toString(),
                 QStringLiteral("Segredo"));
        {
            // The block destroys this dialog before the row is read and a second dialog opens.
            Frm_Senha tela(t->ctx);
            tela.txtUser()->setText(QStringLiteral("CARLOS"));
            tela.txtSenha()->setText(QStringLiteral("Segredo"));
            tela.BtnOK_Click();
            QCOMPARE(tela.result(), int(QDialog::Accepted));
        }
        const QVariant guardada = Senha_Guardada(t->ctx, QStringLiteral("CARLOS"));
        QVERIFY(Senha_Codificada(guardada));
        // Coding must keep the password's case: Segredo matches the new value and segredo doesn't,
        // just as with the clear form.
        QVERIFY(Confere_Senha(QStringLiteral("Segredo"), guardada));
        QVERIFY(!Confere_Senha(QStringLiteral("segredo"), guardada));
        // The rest of the account is kept.
        const Rows conta = t->ctx.Base->Consulta_Nomeada(
            QStringLiteral("SP_SENHA"), {{QStringLiteral("Pusuario"), QStringLiteral("CARLOS")}});
        QCOMPARE(conta.first().text(u"Nome_Usuario"), QStringLiteral("Carlos Lima"));
        QCOMPARE(conta.first().text(u"Nivel"), QStringLiteral("Usuario"));

        // Empties what the first login wrote, so the second one, now against the coded password,
        // starts from a logged-out state.
        t->ctx.Sessao = {};
        Frm_Senha denovo(t->ctx);
        denovo.txtUser()->setText(QStringLiteral("CARLOS"));
        denovo.txtSenha()->setText(QStringLiteral("Segredo"));
        denovo.BtnOK_Click();
        QCOMPARE(denovo.result(), int(QDialog::Accepted));
        // Boxes pile up in the context, so this one check covers both logins.
        QVERIFY(t->messages.boxes.empty());
    }

    void recodificacaoFalhaNaoRecusaLogin()
    {
        // The trigger aborts each UPDATE on Passwords while reads still work, so the password
        // check succeeds and only the recoding fails. The user must get in all the same: one
        // critical box carries the database's message, Sessao is filled and the row keeps its
        // clear password. The accounts already exist by now, from init().
        t->ctx.Base->Executa(QStringLiteral("CREATE TRIGGER bloqueia BEFORE UPDATE ON Passwords "
                                            "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END"));
        Frm_Senha tela(t->ctx);
        tela.txtUser()->setText(QStringLiteral("CARLOS"));
        tela.txtSenha()->setText(QStringLiteral("Segredo"));
        tela.BtnOK_Click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QVERIFY(t->messages.boxes[0].prompt.contains(u"bloqueado"));
        QCOMPARE(tela.result(), int(QDialog::Accepted));
        QCOMPARE(t->ctx.Sessao.Usuario, QStringLiteral("CARLOS"));
        QCOMPARE(Senha_Guardada(t->ctx, QStringLiteral("CARLOS")).toString(),
                 QStringLiteral("Segredo"));
    }

    // Each row gives the keys typed, the number of backspaces after them, the text then shown and
    // the part of it that is selected.
    void completaUsuario_data()
    {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<int>("apagar");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("selecionado");
        // Typing AD shows ADMIN, the first of two matches, with MIN selected. In the next row the
        // R replaces that MIN, giving ADR, which now completes to ADRIANA with IANA selected.
        QTest::newRow("AD completes to the first match") << "AD" << 0 << "ADMIN"
                                                         << "MIN";
        QTest::newRow("ADR") << "ADR" << 0 << "ADRIANA"
                             << "IANA";
        // The match ignores case, and the stored spelling replaces the typed one: c turns into
        // CARLOS.
        QTest::newRow("lower case shows the stored name") << "c" << 0 << "CARLOS"
                                                          << "ARLOS";
        QTest::newRow("no match") << "X" << 0 << "X"
                                  << "";
        // After AD the field holds ADMIN with MIN selected, so the first backspace deletes just
        // MIN and leaves AD. Completing again at that point would bring MIN back and make deleting
        // impossible. The second backspace removes the D.
        QTest::newRow("backspace does not complete") << "AD" << 1 << "AD"
                                                     << "";
        QTest::newRow("two backspaces") << "AD" << 2 << "A"
                                        << "";
    }
    void completaUsuario()
    {
        QFETCH(QString, teclas);
        QFETCH(int, apagar);
        QFETCH(QString, texto);
        QFETCH(QString, selecionado);
        Frm_Senha tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.txtUser()->setFocus();
        // Separate key events let each letter replace the tail selected by the one before, which a
        // single setText would not reproduce.
        QTest::keyClicks(tela.txtUser(), teclas);
        for (int i = 0; i < apagar; ++i)
            QTest::keyClick(tela.txtUser(), Qt::Key_Backspace);
        QCOMPARE(tela.txtUser()->text(), texto);
        QCOMPARE(tela.txtUser()->selectedText(), selecionado);
        // The selection begins right after the typed letters, at 2 for AD. Rows without a
        // selection are skipped, as selectionStart() returns -1 for them.
        if (!selecionado.isEmpty())
            QCOMPARE(tela.txtUser()->selectionStart(), int(teclas.size()));
    }

    // Enter in the user field logs in only when the password is filled too. Three blanks count as
    // not filled.
    void enter_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("entra");
        QTest::newRow("empty password only moves on") << "" << false;
        QTest::newRow("blank password only moves on") << "   " << false;
        QTest::newRow("both filled logs in") << "adr123" << true;
    }
    void enter()
    {
        QFETCH(QString, senha);
        QFETCH(bool, entra);
        Frm_Senha tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.txtUser()->setFocus();
        QTest::keyClicks(tela.txtUser(), QStringLiteral("ADRIANA"));
        tela.txtSenha()->setText(senha);
        QTest::keyClick(tela.txtUser(), Qt::Key_Return);
        // Moving on to the password is not a refusal, so no box may appear, whereas BtnOK_Click
        // with an empty password does show one.
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(tela.result() == QDialog::Accepted, entra);
        if (!entra)
            QCOMPARE(QApplication::focusWidget(), tela.txtSenha());
    }

    void cancelarEncerra_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("F3") << int(Qt::Key_F3);
        // Zero means that no key is sent and the handler is called directly.
        QTest::newRow("button") << 0;
    }
    void cancelarEncerra()
    {
        QFETCH(int, tecla);
        Frm_Senha tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.txtUser()->setFocus();
        if (tecla)
            QTest::keyClick(tela.txtUser(), Qt::Key(tecla));
        else
            tela.BtnCancelar_Click();
        // Cancelling must ask for the end of the program exactly once. The test context counts the
        // request, so the test process itself keeps running.
        QCOMPARE(t->system.ended, 1);
        QVERIFY(!tela.isVisible());
        QVERIFY(t->ctx.Sessao.Usuario.isEmpty());
    }

    void destacaCampoComFoco()
    {
        Frm_Senha tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.txtUser()->setFocus();
        QCOMPARE(tela.txtUser()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
        QVERIFY(tela.txtUser()->font().bold());
        // Moving the focus must mark the new field and also undo the colour and bold font of the
        // one left, so txtUser is read a second time below.
        tela.txtSenha()->setFocus();
        QCOMPARE(tela.txtSenha()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
        QCOMPARE(tela.txtUser()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
        QVERIFY(!tela.txtUser()->font().bold());
    }

    void f5Entra()
    {
        Frm_Senha tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.txtUser()->setText(QStringLiteral("ADRIANA"));
        tela.txtSenha()->setText(QStringLiteral("adr123"));
        tela.txtSenha()->setFocus();
        // The key goes to the edit field and not to the dialog, so F5 has to work while the user
        // is still typing.
        QTest::keyClick(tela.txtSenha(), Qt::Key_F5);
        QCOMPARE(tela.result(), int(QDialog::Accepted));
    }

    // A data file with only ADMIN: the question comes after ADMIN's good login, never
    // before (the account screen it opens would let anyone make an administrator).
    void primeiroUso_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("abreContas");
        QTest::newRow("Yes opens the accounts") << int(MessageService::AnswerYes) << true;
        QTest::newRow("No goes on") << int(MessageService::AnswerNo) << false;
    }
    void primeiroUso()
    {
        QFETCH(int, resposta);
        QFETCH(bool, abreContas);
        TestContext novo;
        novo.withDatabase();
        Frm_Senha tela(novo.ctx);
        QVERIFY(Mostra(tela));
        // Runs the event loop for 20 ms, so a question posted when the window was shown would have
        // turned up before the next check.
        QTest::qWait(20);
        QVERIFY(novo.messages.boxes.empty());
        QVERIFY(tela.txtUser()->isEnabled());
        tela.txtUser()->setText(QStringLiteral("ADMIN"));
        // A refused login comes first, to show that a failed attempt doesn't bring up the question
        // or the account screen.
        tela.txtSenha()->setText(QStringLiteral("errada"));
        tela.BtnOK_Click();
        QCOMPARE(int(novo.messages.boxes.size()), 1);
        QCOMPARE(novo.messages.boxes[0].prompt,
                 QStringLiteral("Senha Inválida! Tente Novamente ..."));
        QVERIFY(novo.screens.opened.isEmpty());

        // The reply must be set before the click, because BtnOK_Click shows the question and acts
        // on the answer before it returns.
        novo.messages.answer(MessageService::Answer(resposta));
        tela.txtSenha()->setText(QStringLiteral("admin"));
        tela.BtnOK_Click();
        QCOMPARE(int(novo.messages.boxes.size()), 2);
        // Box 0 is still the earlier refusal, so the question is box 1.
        const FakeMessages::Box& caixa = novo.messages.boxes[1];
        QCOMPARE(caixa.icon, MessageService::Question);
        QCOMPARE(caixa.buttons, MessageService::YesNo);
        QCOMPARE(caixa.title, QStringLiteral("Mensagem de Sistema"));
        QVERIFY(caixa.prompt.contains(u"ADMIN"));
        QVERIFY(caixa.prompt.endsWith(u"Você deve cadastrar um novo usuário, Deseja cadastrar ?"));
        // The comparison is case sensitive: the prompt has to name the user ADMIN but must not
        // reveal the password admin.
        QVERIFY(!caixa.prompt.contains(u"admin"));
        QCOMPARE(novo.screens.opened.contains(u"Frm_Cadastro_Senha"), abreContas);
        // Both answers end in a finished login; the reply decides only whether the account screen
        // opens.
        QCOMPARE(tela.result(), int(QDialog::Accepted));
        QCOMPARE(novo.ctx.Sessao.Usuario, QStringLiteral("ADMIN"));
    }

    void trocaSenha_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("right password opens the change") << "adr123" << true << "";
        QTest::newRow("wrong password") << "errada" << false << "Password...";
    }
    void trocaSenha()
    {
        QFETCH(QString, senha);
        QFETCH(bool, abre);
        QFETCH(QString, titulo);
        QString usuarioMostrado;
        // Plays the user in the change screen: it notes the user shown, enters the new password
        // twice, confirms and returns the result. The cast relies on the script being registered
        // under that screen's name. The lambda holds a reference to a local variable, so it may
        // run only while this function does.
        t->screens.scripts[QStringLiteral("Frm_Troca_Senha")] = [&usuarioMostrado](QDialog& d) {
            auto& troca = static_cast<Frm_Troca_Senha&>(d);
            usuarioMostrado = troca.lblUser()->text();
            troca.Text1()->setText(QStringLiteral("nova1"));
            troca.Text2()->setText(QStringLiteral("nova1"));
            troca.BtnOK_Click();
            return troca.result();
        };
        Frm_Senha tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.txtUser()->setText(QStringLiteral("ADRIANA"));
        tela.txtSenha()->setText(senha);
        tela.btnNSenha_Click();
        QCOMPARE(t->screens.opened.contains(u"Frm_Troca_Senha"), abre);
        if (abre) {
            QCOMPARE(usuarioMostrado, QStringLiteral("ADRIANA"));
            // The password just replaced must not stay in the field, and the focus waits there for
            // the new one.
            QVERIFY(tela.txtSenha()->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), tela.txtSenha());
            QVERIFY(t->messages.boxes.empty());
            // The old password no longer logs in, the new one does.
            tela.txtSenha()->setText(QStringLiteral("adr123"));
            tela.BtnOK_Click();
            QCOMPARE(t->messages.boxes.back().title, QStringLiteral("Password..."));
            tela.txtSenha()->setText(QStringLiteral("nova1"));
            tela.BtnOK_Click();
            QCOMPARE(tela.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(t->messages.boxes.back().title, titulo);
            // Here a refused password stays in the field, unlike after BtnOK_Click, which clears
            // it.
            QCOMPARE(tela.txtSenha()->text(), senha);
            QCOMPARE(QApplication::focusWidget(), tela.txtSenha());
        }
    }
};

QTEST_MAIN(TestFrmSenha)
#include "tst_frm_senha.moc"
