/*
 * Tests the window that mails a comment, suggestion or defect report, mostly against a real SMTP
 * server on a local port. A test stores the server's address in the settings, fills in the window
 * and clicks the send button; the sending goes on in the background, so the test waits for a
 * message box or for the window to close. Only then does it compare the boxes, the status panel
 * and the mail the server took. The panel changes during the sending, so handlers note its text
 * and colour at the moments that matter.
 */
#include "SmtpTestServer.h"
#include "help/Frm_Sugestao.h"
#include "help/MailMessage.h"
#include "help/MailSender.h"
#include "rotex/ClassicColor.h"
#include "rotex/Rotex_Text.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Gives null for an unknown name, and the callers use the result at once, so the names must match
// the window's object names.
Rotex_Text* R(QDialog& tela, const char* nome)
{
    return tela.findChild<Rotex_Text*>(QString::fromLatin1(nome));
}
QPlainTextEdit* Texto(QDialog& tela)
{
    return tela.findChild<QPlainTextEdit*>(QStringLiteral("Txtobs"));
}
QLabel* Painel(QDialog& tela)
{
    return tela.findChild<QLabel*>(QStringLiteral("A"));
}
QPushButton* Enviar(QDialog& tela)
{
    return tela.findChild<QPushButton*>(QStringLiteral("BT_Enviar"));
}
// The panel shows its state by colour as well as by text; the colour is read from the Window role
// of its palette.
QColor Fundo_Painel(QDialog& tela)
{
    return Painel(tela)->palette().color(QPalette::Window);
}
// A Rotex_Text keeps the keyboard focus in an inner text box, so focus checks must compare with
// that one. Other widgets, such as Txtobs, are returned as they are.
QWidget* Caixa(QWidget* campo)
{
    if (auto* r = qobject_cast<Rotex_Text*>(campo))
        return r->textBox();
    return campo;
}
// Runs the pending events as well, so that what the window does on a change of focus is done
// before the test looks.
void Foca(QWidget* campo)
{
    Caixa(campo)->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

} // namespace

class TestFrmSugestao : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // The limit is in seconds. falha() calls this again with the window already open, so the
    // settings must be read at the time of sending and not when the window is built.
    void Servidor(int porta, int tempo = 20)
    {
        t->settings->setValue(QStringLiteral("mail/server"), QStringLiteral("127.0.0.1"));
        t->settings->setValue(QStringLiteral("mail/recipient"),
                              QStringLiteral("suporte@tarvo.test"));
        t->settings->setValue(QStringLiteral("mail/port"), porta);
        t->settings->setValue(QStringLiteral("mail/timeout"), tempo);
    }
    // Without an active window focusWidget() gives null, so the tests that look at the focus or
    // send keys check this result first.
    static bool Mostra(QDialog& tela)
    {
        tela.show();
        tela.activateWindow();
        return QTest::qWaitForWindowActive(&tela);
    }
    // Sets the fields directly, without moving the focus from one to another as typing would.
    static void Preenche(QDialog& tela, const QString& nome, const QString& email,
                         const QString& texto)
    {
        R(tela, "Txt_Nome")->setText(nome);
        R(tela, "Txt_email")->setText(email);
        Texto(tela)->setPlainText(texto);
    }

private slots:
    void init() { t = std::make_unique<TestContext>(); }
    void cleanup() { t.reset(); }

    void abre()
    {
        Frm_Sugestao tela(t->ctx);
        QCOMPARE(tela.windowTitle(),
                 QStringLiteral("Envio de Comentarios,sugestões e erros do sistemas"));
        QVERIFY(tela.findChild<QRadioButton*>(QStringLiteral("opt1"))->isChecked());
        QCOMPARE(R(tela, "Txt_Nome")->ALABEL(), QStringLiteral("Seu Nome"));
        QCOMPARE(R(tela, "Txt_email")->ALABEL(), QStringLiteral("Seu e-mail"));
        QCOMPARE(Texto(tela)->palette().color(QPalette::Base),
                 Cor_Classica(Frm_Sugestao::Cor_Texto));
        QCOMPARE(Texto(tela)->toolTip(), QStringLiteral("texto"));
        QVERIFY(Painel(tela)->text().isEmpty());
        QCOMPARE(Enviar(tela)->toolTip(), QStringLiteral("Enviar Sugestão"));
    }

    void camposObrigatorios_data()
    {
        // aviso is the one message expected, and campo the field that must have the focus
        // afterwards. The fields are checked from the top: "nothing" leaves all three empty but is
        // told of the name only. Blanks and line breaks count as empty, as in "   " and " \n ".
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("campo");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "Favor Preencher o Nome !!!"
                                 << "Txt_Nome";
        QTest::newRow("blank name") << "   "
                                    << "jose@empresa.com"
                                    << "oi"
                                    << "Favor Preencher o Nome !!!"
                                    << "Txt_Nome";
        QTest::newRow("only the name") << "José"
                                       << ""
                                       << ""
                                       << "Favor Preencher o e-mail !!!"
                                       << "Txt_email";
        QTest::newRow("no text") << "José"
                                 << "jose@empresa.com"
                                 << " \n "
                                 << "Favor Preencher o texto !!!"
                                 << "Txtobs";
        QTest::newRow("invalid address by the shortcut") << "José"
                                                         << "jose@empresa"
                                                         << "oi"
                                                         << "Email inválido"
                                                         << "Txt_email";
    }
    void camposObrigatorios()
    {
        QFETCH(QString, nome);
        QFETCH(QString, email);
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        QFETCH(QString, campo);
        // A server that accepts everything, so an empty received() below means that the window
        // sent nothing.
        SmtpTestServer servidor;
        Servidor(servidor.port());
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(tela, nome, email, texto);
        // click() does not move the focus, so the check made on leaving the address field does not
        // come before the one made by the button.
        Foca(R(tela, "Txt_email"));
        // As by the button's shortcut: the address field is not left first.
        Enviar(tela)->click();
        QCOMPARE(t->messages.boxes.size(), size_t(1));
        const auto& caixa = t->messages.boxes[0];
        QCOMPARE(caixa.prompt, aviso);
        // A malformed address is an error, a missing field only a notice, so the icon follows from
        // the prompt.
        QCOMPARE(caixa.icon, aviso == u"Email inválido" ? MessageService::Critical
                                                        : MessageService::Information);
        QCOMPARE(caixa.title, QStringLiteral("Tarvo"));
        QWidget* esperado = Caixa(tela.findChild<QWidget*>(campo));
        QCOMPARE(QApplication::focusWidget(), esperado);
        QVERIFY(Enviar(tela)->isEnabled());
        // Gives a sending started by mistake the time to reach the server; asked at once, the
        // server could still be empty.
        QTest::qWait(300);
        QVERIFY(servidor.received().empty());
    }

    // Valida_Email as the address is left; a short address is told before the focus
    // goes back, the others after.
    void emailAoSair_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("aviso");
        QTest::addColumn<bool>("focoVoltouAntes");
        QTest::newRow("six characters") << "a@b.co" << true << false;
        QTest::newRow("a blank") << "jose silva@empresa.com" << true << true;
        QTest::newRow("no @") << "jose.empresa.com" << true << true;
        QTest::newRow("no dot") << "jose@empresacom" << true << true;
        QTest::newRow("valid") << "jose@empresa.com" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("only blanks") << "   " << false << false;
    }
    void emailAoSair()
    {
        QFETCH(QString, email);
        QFETCH(bool, aviso);
        QFETCH(bool, focoVoltouAntes);
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        Rotex_Text* campo = R(tela, "Txt_email");
        Foca(campo);
        campo->setText(email);
        QWidget* focoNoAviso = nullptr;
        // Runs while the box is being raised, the only moment at which the two orders of warning
        // and focus differ; afterwards the focus is in the address field in both.
        t->messages.onBox = [&](const FakeMessages::Box&) {
            focoNoAviso = QApplication::focusWidget();
        };
        // Moving to the name field is what sets off the check.
        Foca(R(tela, "Txt_Nome"));
        QCOMPARE(t->messages.boxes.size(), size_t(aviso ? 1 : 0));
        if (!aviso) {
            QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Nome")->textBox());
            return;
        }
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Email inválido"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        // Compares two truth values: for "six characters" both must be false, for the other bad
        // addresses both true.
        QCOMPARE(focoNoAviso == campo->textBox(), focoVoltouAntes);
        QCOMPARE(QApplication::focusWidget(), campo->textBox());
    }

    void teclas()
    {
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Enter inside the text is a new line, and Esc does not close the window.
        Foca(Texto(tela));
        QTest::keyClicks(Texto(tela), QStringLiteral("um"));
        QTest::keyClick(Texto(tela), Qt::Key_Return);
        QTest::keyClicks(Texto(tela), QStringLiteral("dois"));
        QTest::keyClick(Texto(tela), Qt::Key_Escape);
        QCOMPARE(Texto(tela)->toPlainText(), QStringLiteral("um\ndois"));
        QCOMPARE(QApplication::focusWidget(), Texto(tela));
        QVERIFY(tela.isVisible());
        // Elsewhere Enter moves on and Esc closes.
        Foca(R(tela, "Txt_Nome"));
        // Sent to the widget that really has the focus, which is the inner text box of the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_email")->textBox());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        QCOMPARE(tela.result(), int(QDialog::Rejected));
    }

    void destaqueDoTexto()
    {
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Colour and bold type last only as long as the focus does; both must be back to normal
        // once the name field is entered.
        Foca(Texto(tela));
        QCOMPARE(Texto(tela)->palette().color(QPalette::Base), Cor_Classica(Amarelo_Foco));
        QVERIFY(Texto(tela)->font().bold());
        Foca(R(tela, "Txt_Nome"));
        QCOMPARE(Texto(tela)->palette().color(QPalette::Base),
                 Cor_Classica(Frm_Sugestao::Cor_Texto));
        QVERIFY(!Texto(tela)->font().bold());
    }

    void envia_data()
    {
        // opcao is the radio button to click, tipo the words that must end the subject line.
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("comment") << "opt1"
                                 << "Comentário";
        QTest::newRow("suggestion") << "Opt2"
                                    << "Sugestão/Solicitação";
        QTest::newRow("defect") << "Opt3"
                                << "bug´s (Defeito Ocorrido)";
    }
    void envia()
    {
        QFETCH(QString, opcao);
        QFETCH(QString, tipo);
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        Servidor(servidor.port());
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The blanks around the name must be gone in the mail. The line with a single dot matters
        // because such a line ends the data in SMTP: it has to be escaped on the way, or the text
        // would be cut there.
        Preenche(tela, QStringLiteral(" Maria Souza "), QStringLiteral("maria@empresa.com.br"),
                 QStringLiteral("A tela de saída\n.\nnão imprime."));
        tela.findChild<QRadioButton*>(opcao)->click();

        // The panel passes through these states while the event loop runs, so they are noted as
        // they happen and compared after the window has closed.
        QString painelAoResponder;
        QColor corAoResponder;
        // Connected before the click, so that no reply of the server is missed.
        connect(tela.findChild<MailSender*>(), &MailSender::serverReplied, &tela, [&] {
            painelAoResponder = Painel(tela)->text();
            corAoResponder = Fundo_Painel(tela);
        });
        QString painelNoAviso;
        QColor corNoAviso;
        t->messages.onBox = [&](const FakeMessages::Box&) {
            painelNoAviso = Painel(tela)->text();
            corNoAviso = Fundo_Painel(tela);
        };
        Enviar(tela)->click();
        // Checked before any event is processed: the button is off and the cursor busy as soon as
        // the click returns, which keeps a second click from sending twice.
        QVERIFY(!Enviar(tela)->isEnabled());
        QCOMPARE(tela.cursor().shape(), Qt::BusyCursor);
        // Runs the event loop while it waits. The 30 seconds are longer than the 20 of the mail
        // limit, so a timeout of the sending would show up as its own failure.
        QTRY_VERIFY_WITH_TIMEOUT(!tela.isVisible(), 30000);

        QCOMPARE(painelAoResponder, QStringLiteral("Enviando..."));
        QCOMPARE(corAoResponder, Cor_Classica(Frm_Sugestao::Cor_Enviando));
        QCOMPARE(painelNoAviso, QStringLiteral("ENVIADO !"));
        QCOMPARE(corNoAviso, Cor_Classica(Frm_Sugestao::Cor_Enviado));
        QCOMPARE(t->messages.boxes.size(), size_t(1));
        const auto& caixa = t->messages.boxes[0];
        QCOMPARE(caixa.prompt,
                 QStringLiteral("E-mail enviado com sucesso, em breve entraremos em contato !\r"));
        QCOMPARE(caixa.icon, MessageService::NoIcon);
        QCOMPARE(caixa.title, QStringLiteral("Obrigado"));
        QCOMPARE(tela.result(), int(QDialog::Accepted));

        // The window closes only after success was reported, so the message can be read without a
        // further wait.
        const auto recebidas = servidor.received();
        QCOMPARE(recebidas.size(), size_t(1));
        QCOMPARE(recebidas[0].mailFrom, QStringLiteral("maria@empresa.com.br"));
        QCOMPARE(recebidas[0].rcptTos, QStringList{"suporte@tarvo.test"});
        // The whole message is compared byte by byte, so a header added or moved breaks this test.
        // Name and address come trimmed, an empty line ends the headers, and the text follows the
        // name and Serial_Volume(). Each line break becomes CR LF: "saída\n." arrives as
        // "saída\r\n.".
        const QByteArray esperado = "FROM: Maria Souza < maria@empresa.com.br > \r\n"
                                    "TO: Sr. Analista <suporte@tarvo.test>\r\n"
                                    "SUBJECT: Sugestões do Sistema Tarvo - " +
                                    tipo.toUtf8() + "\r\n\r\nMaria Souza " +
                                    Serial_Volume().toUtf8() +
                                    "\r\nA tela de saída\r\n.\r\nnão imprime.\r\n";
        QCOMPARE(recebidas[0].content, esperado);
    }

    // "unset" matches neither branch of the test, so there the settings are left without any
    // server.
    void falha_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("unreachable") << "unreachable";
        QTest::newRow("recipient rejected") << "reject-rcpt";
        QTest::newRow("not configured") << "unset";
    }
    // The failure keeps the window open; a new try may then succeed.
    void falha()
    {
        QFETCH(QString, caso);
        // Declared outside the branches, so that the rejecting server is still running when the
        // button is clicked.
        std::unique_ptr<SmtpTestServer> recusa;
        if (caso == u"reject-rcpt") {
            recusa = std::make_unique<SmtpTestServer>(QStringLiteral("reject-rcpt"));
            Servidor(recusa->port());
        } else if (caso == u"unreachable") {
            Servidor(Porta_Fechada());
        }
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(tela, QStringLiteral("José"), QStringLiteral("jose@empresa.com"),
                 QStringLiteral("Não salva."));
        QString painelNoAviso;
        QColor corNoAviso;
        t->messages.onBox = [&](const FakeMessages::Box&) {
            painelNoAviso = Painel(tela)->text();
            corNoAviso = Fundo_Painel(tela);
        };
        Enviar(tela)->click();
        // Waits for the box and not for the window, which stays open after a failure.
        QTRY_COMPARE_WITH_TIMEOUT(t->messages.boxes.size(), size_t(1), 30000);
        // Used only before the second try, whose own box may move the elements of the list.
        const auto& caixa = t->messages.boxes[0];
        QCOMPARE(caixa.prompt,
                 QStringLiteral("Mensagem não enviada. Certifique-se de que voce esta conectado à "
                                "internet ou servidor SMTP negado !"));
        QCOMPARE(caixa.icon, MessageService::Critical);
        QCOMPARE(caixa.title, QStringLiteral("Error"));
        QCOMPARE(painelNoAviso, QStringLiteral("Falhou..."));
        QCOMPARE(corNoAviso, Cor_Classica(Frm_Sugestao::Cor_Falhou));
        // The tooltip must say something about the failure, but its wording depends on the case
        // and is not fixed here.
        QVERIFY(!Painel(tela)->toolTip().isEmpty());
        QVERIFY(tela.isVisible());
        // Button and cursor must be back to normal, or the second try below could not be made.
        QVERIFY(Enviar(tela)->isEnabled());
        QCOMPARE(tela.cursor().shape(), Qt::ArrowCursor);

        SmtpTestServer servidor;
        // The same window, with its fields untouched, now goes to a server on another port.
        Servidor(servidor.port());
        Enviar(tela)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!tela.isVisible(), 30000);
        // The last box, because the one for the failure is still first in the list.
        QCOMPARE(t->messages.boxes.back().title, QStringLiteral("Obrigado"));
        QCOMPARE(servidor.received().size(), size_t(1));
    }

    // The dialogue runs off the window's thread: the window answers while the server
    // is silent, and closing it drops the sending.
    void janelaLivreDuranteOEnvio_data()
    {
        // The panel follows the server and not the click: with no greeting it stays blank, and it
        // reads "Enviando..." once the server has answered and then falls silent at the data.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("painel");
        QTest::newRow("no greeting") << "stall-greeting"
                                     << "";
        QTest::newRow("no reply to the data") << "stall-data"
                                              << "Enviando...";
    }
    void janelaLivreDuranteOEnvio()
    {
        QFETCH(QString, modo);
        QFETCH(QString, painel);
        SmtpTestServer servidor(modo);
        QVERIFY(servidor.running());
        // An hour as the limit, so that nothing seen in this test can come from the sending timing
        // out.
        Servidor(servidor.port(), 3600);
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(tela, QStringLiteral("José"), QStringLiteral("jose@empresa.com"),
                 QStringLiteral("Texto"));
        QElapsedTimer relogio;
        relogio.start();
        Enviar(tela)->click();
        // The click did not wait for the hour-long limit.
        QVERIFY(relogio.elapsed() < 60 * 1000);
        QVERIFY(tela.findChild<MailSender*>()->busy());
        // For "no greeting" the blank panel matches at once; for "no reply to the data" this waits
        // until the dialogue has got that far.
        QTRY_COMPARE_WITH_TIMEOUT(Painel(tela)->text(), painel, 10000);
        // Typing goes on meanwhile.
        Foca(R(tela, "Txt_Nome"));
        QTest::keyClicks(R(tela, "Txt_Nome")->textBox(), QStringLiteral(" Silva"));
        QCOMPARE(R(tela, "Txt_Nome")->Text(), QStringLiteral("José Silva"));
        QVERIFY(!Enviar(tela)->isEnabled());
        // Closes the window in the middle of the sending.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        // Time for a late result to appear: after the closing there must be neither a box nor a
        // message at the server.
        QTest::qWait(200);
        QVERIFY(t->messages.boxes.empty());
        QVERIFY(servidor.received().empty());
    }

    void nomeComQuebraDeLinha()
    {
        SmtpTestServer servidor;
        Servidor(servidor.port());
        QVERIFY(servidor.running());
        Frm_Sugestao tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The name goes into the FROM line, where a line break would start a header of its own,
        // here a Bcc.
        Preenche(tela, QStringLiteral("José\r\nBcc: todos@empresa.com"),
                 QStringLiteral("jose@empresa.com"), QStringLiteral("oi"));
        Enviar(tela)->click();
        // The refusal must come without a sending, so the server is given time before it is found
        // empty. The focus returns to the name, the field to correct.
        QTest::qWait(300);
        QVERIFY(servidor.received().empty());
        QCOMPARE(t->messages.boxes.size(), size_t(1));
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Nome inválido"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Nome")->textBox());
    }
};

// Supplies main() with the application object that widgets need; the moc output follows because
// the class is declared in this .cpp file.
QTEST_MAIN(TestFrmSugestao)
#include "tst_frm_sugestao.moc"
