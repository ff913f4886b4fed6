/*
 * Checks the password change dialog on the ADMIN account of a new test database. The cases that
 * confirm or leave the dialog note the stored password, name the user, fill both fields, close or
 * confirm, and read the row again. Equal entries must be stored in coded form; different ones, or
 * leaving with Esc, must keep the row as it was. setUsuario comes before the confirmation, as it
 * tells the dialog whose password to write.
 */
#include "data/Password.h"
#include "shell/Frm_Troca_Senha.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestFrmTrocaSenha : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // The account has to exist, because the first row is read without asking found(); ADMIN comes
    // with the test database.
    QVariant Senha_Guardada(const QString& usuario)
    {
        const Rows conta = t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                                         {{QStringLiteral("Pusuario"), usuario}});
        return conta.first().value(u"Senha");
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    void troca_data()
    {
        QTest::addColumn<QString>("nova");
        QTest::addColumn<QString>("confirma");
        QTest::addColumn<bool>("grava");
        QTest::newRow("equal") << "n0va!"
                               << "n0va!" << true;
        // Two empty fields count as equal, so they are saved and coded like other passwords.
        QTest::newRow("both empty store the empty password") << ""
                                                             << "" << true;
        QTest::newRow("differ") << "n0va!"
                                << "n0va?" << false;
        QTest::newRow("differ only in case") << "Nova"
                                             << "nova" << false;
        QTest::newRow("second empty") << "nova"
                                      << "" << false;
    }
    void troca()
    {
        QFETCH(QString, nova);
        QFETCH(QString, confirma);
        QFETCH(bool, grava);
        const QVariant antes = Senha_Guardada(QStringLiteral("ADMIN"));
        Frm_Troca_Senha tela(t->ctx);
        tela.setUsuario(QStringLiteral("ADMIN"));
        QVERIFY(Mostra(tela));
        tela.Text1()->setText(nova);
        tela.Text2()->setText(confirma);
        // Starting on Text2 makes the later focus check on Text1 prove that the refusal moved it.
        tela.Text2()->setFocus();
        tela.BtnOK_Click();
        const QVariant depois = Senha_Guardada(QStringLiteral("ADMIN"));
        if (grava) {
            QVERIFY(t->messages.boxes.empty());
            QCOMPARE(tela.result(), int(QDialog::Accepted));
            QVERIFY(Senha_Codificada(depois));
            QVERIFY(Confere_Senha(nova, depois));
            // ADMIN starts out with the password admin, which must stop matching after the change.
            QVERIFY(!Confere_Senha(QStringLiteral("admin"), depois));
            return;
        }
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt,
                 QStringLiteral("Senha não Confere! Re-entre novamente..."));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Troca de Senha..."));
        QCOMPARE(depois, antes);
        QVERIFY(tela.isVisible());
        QCOMPARE(QApplication::focusWidget(), tela.Text1());
    }

    void sairNaoGrava()
    {
        const QVariant antes = Senha_Guardada(QStringLiteral("ADMIN"));
        Frm_Troca_Senha tela(t->ctx);
        tela.setUsuario(QStringLiteral("ADMIN"));
        QVERIFY(Mostra(tela));
        // Equal entries would be saved on OK, so an unchanged row shows that Esc discarded them.
        tela.Text1()->setText(QStringLiteral("x"));
        tela.Text2()->setText(QStringLiteral("x"));
        QTest::keyClick(tela.Text1(), Qt::Key_Escape);
        QCOMPARE(tela.result(), int(QDialog::Rejected));
        QCOMPARE(Senha_Guardada(QStringLiteral("ADMIN")), antes);
    }

    void campos()
    {
        Frm_Troca_Senha tela(t->ctx);
        for (QLineEdit* campo : {tela.Text1(), tela.Text2()}) {
            // The same limit as the login's password field, so a password set here can be typed
            // there in full.
            QCOMPARE(campo->maxLength(), 10);
            QCOMPARE(campo->echoMode(), QLineEdit::Password);
        }
    }
};

QTEST_MAIN(TestFrmTrocaSenha)
#include "tst_frm_troca_senha.moc"
