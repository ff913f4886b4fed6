/*
 * Tests the about window: its fixed texts, the build number, the contact data taken from the
 * settings, the system information button, its place on the screen and its keys. Settings and
 * fakes live in a context made anew for each test and are prepared before the window is built or
 * its button clicked. The fakes record the programs tried and the message boxes raised, which the
 * tests then compare.
 */
#include "help/Frm_Sobre.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class TestFrmSobre : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Gives null when no label has that name, and the callers use the result at once, so the names
    // here must match the object names in the window.
    static QLabel* L(QDialog& tela, const char* nome)
    {
        return tela.findChild<QLabel*>(QString::fromLatin1(nome));
    }
    static QPushButton* B(QDialog& tela, const char* nome)
    {
        return tela.findChild<QPushButton*>(QString::fromLatin1(nome));
    }

private slots:
    void init() { t = std::make_unique<TestContext>(); }
    void cleanup() { t.reset(); }

    void textos()
    {
        Frm_Sobre tela(t->ctx);
        QCOMPARE(tela.windowTitle(), QStringLiteral("Sobre"));
        QCOMPARE(L(tela, "lblProduto")->text(), QStringLiteral("Tarvo"));
        QCOMPARE(L(tela, "Label9")->text(), QStringLiteral("Tarvo"));
        QCOMPARE(L(tela, "Label1")->text(), QStringLiteral("v. 1.3"));
        QCOMPARE(tela.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(),
                 QStringLiteral("Informações do desenvolvedor"));
        QCOMPARE(B(tela, "cmdSysInfo")->text(), QStringLiteral("&Sistema..."));
        QCOMPARE(B(tela, "cmdOK")->text(), QStringLiteral("OK"));
        auto* fundo = tela.findChild<QFrame*>(QStringLiteral("Fundo"));
        // Polishing normally waits for the first show. This window is never shown, so it is asked
        // for here, before the palette is read.
        fundo->ensurePolished();
        QCOMPARE(fundo->palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    }

    // The build's own numbers, not the fixed "v. 1.3" beside it.
    void versaoDoPrograma()
    {
        Frm_Sobre tela(t->ctx);
        // The three numbers come from the build's definitions: 1, 4 and 27 would give "Compilação
        // 1.4.27". The label and the static function must both agree with it.
        const QString esperado = QStringLiteral("Compilação %1.%2.%3")
                                     .arg(TARVO_TEST_VERSAO_MAIOR)
                                     .arg(TARVO_TEST_VERSAO_MENOR)
                                     .arg(TARVO_TEST_VERSAO_REVISAO);
        QCOMPARE(L(tela, "lblVersion")->text(), esperado);
        QCOMPARE(Frm_Sobre::Versao_Compilacao(), esperado);
    }

    void contatoDaConfiguracao()
    {
        // Set before the window is built, because the labels are checked right after construction.
        // The page is left out on purpose of the check below: its label and its caption must both
        // be hidden.
        t->settings->setValue(QStringLiteral("about/company"), QStringLiteral("Almox Sistemas"));
        t->settings->setValue(QStringLiteral("about/phone"), QStringLiteral("(11) 5555-0100"));
        t->settings->setValue(QStringLiteral("mail/recipient"),
                              QStringLiteral("suporte@almox.test"));
        Frm_Sobre tela(t->ctx);
        QCOMPARE(L(tela, "lblEmpresa")->text(), QStringLiteral("Almox Sistemas"));
        QCOMPARE(L(tela, "lblTelefone")->text(), QStringLiteral("(11) 5555-0100"));
        QCOMPARE(L(tela, "lblEmail")->text(), QStringLiteral("suporte@almox.test"));
        // isHidden() and not isVisible(): in a window that was never shown, no child is visible,
        // while isHidden() still tells which ones were hidden explicitly.
        QVERIFY(L(tela, "lblPagina")->isHidden());
        QVERIFY(L(tela, "lblPaginaRotulo")->isHidden());
        QVERIFY(!L(tela, "lblEmpresa")->isHidden());
    }

    void informacoesDoSistema_data()
    {
        // tentados holds every command tried, failed ones included, in order. The first that
        // starts ends the search, so "first usual one" lists just one. In "configured, missing"
        // the configured command fails and the five usual ones follow, six tries in all, and then
        // comes the warning.
        QTest::addColumn<QString>("configurado");
        QTest::addColumn<bool>("inicia");
        QTest::addColumn<QStringList>("tentados");
        QTest::addColumn<bool>("aviso");
        const QStringList usuais{"kinfocenter", "hardinfo2", "hardinfo",
                                 "gnome-control-center info-overview", "gnome-system-monitor"};
        QTest::newRow("configured")
            << "meu-sysinfo --resumo" << true << QStringList{"meu-sysinfo --resumo"} << false;
        QTest::newRow("first usual one") << "" << true << QStringList{"kinfocenter"} << false;
        QTest::newRow("none to be found") << "" << false << usuais << true;
        QTest::newRow("configured, missing")
            << "/opt/nada/sysinfo" << false << QStringList{"/opt/nada/sysinfo"} + usuais << true;
    }
    void informacoesDoSistema()
    {
        QFETCH(QString, configurado);
        QFETCH(bool, inicia);
        QFETCH(QStringList, tentados);
        QFETCH(bool, aviso);
        // An empty row leaves the setting unset instead of storing an empty text.
        if (!configurado.isEmpty())
            t->settings->setValue(QStringLiteral("programs/sysinfo"), configurado);
        t->system.canStart = inicia;
        Frm_Sobre tela(t->ctx);
        B(tela, "cmdSysInfo")->click();
        QCOMPARE(t->system.started, tentados);
        // The size is compared first; QCOMPARE leaves the function on failure, so boxes[0] below
        // exists.
        QCOMPARE(t->messages.boxes.size(), size_t(aviso ? 1 : 0));
        if (aviso) {
            QCOMPARE(t->messages.boxes[0].prompt,
                     QStringLiteral("System Information Is Unavailable At This Time"));
            QCOMPARE(t->messages.boxes[0].icon, MessageService::NoIcon);
            QCOMPARE(t->messages.boxes[0].buttons, MessageService::Ok);
            QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        }
    }

    // Centred on the screen with the size it is shown with (its layout fixes it smaller than
    // drawn), and a fixed border with neither minimise nor maximise.
    void centradaEFixa()
    {
        Frm_Sobre tela(t->ctx);
        // Taken before the show, to prove that showing the window does not change its size.
        const QSize antes = tela.size();
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QCOMPARE(tela.size(), antes);
        const QRect area = tela.screen()->geometry();
        const QRect janela = tela.frameGeometry();
        // Compares the gaps on opposite sides, frame included, and allows a difference of 10
        // pixels, which is 5 pixels off centre. On a screen 1000 wide, a window 400 wide at x =
        // 305 has gaps of 305 and 295 and just passes. The text gives both rectangles when it
        // fails.
        QVERIFY2(qAbs(janela.left() - area.left() - (area.right() - janela.right())) <= 10 &&
                     qAbs(janela.top() - area.top() - (area.bottom() - janela.bottom())) <= 10,
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(janela.x())
                                .arg(janela.y())
                                .arg(janela.width())
                                .arg(janela.height())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height())));
        QVERIFY(!(tela.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(tela.windowFlags() & Qt::CustomizeWindowHint);
        // Equal limits are what makes the border fixed.
        QCOMPARE(tela.minimumSize(), tela.maximumSize());
    }

    void teclas_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("OK") << "ok";
    }
    void teclas()
    {
        QFETCH(QString, como);
        Frm_Sobre tela(t->ctx);
        tela.show();
        tela.activateWindow();
        // focusWidget() needs an active window, so the focus checks must wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        B(tela, "cmdOK")->setFocus();
        // Return on the OK button moves the focus on instead of pressing it. It wraps to
        // cmdSysInfo, and the empty list of started programs shows that this button was not
        // pressed either.
        QTest::keyClick(B(tela, "cmdOK"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), B(tela, "cmdSysInfo"));
        QVERIFY(t->system.started.isEmpty());
        // Esc is sent to the button that now has the focus, so the window must close from there
        // too.
        if (como == u"esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            B(tela, "cmdOK")->click();
        QVERIFY(!tela.isVisible());
    }
};

QTEST_MAIN(TestFrmSobre)
#include "tst_frm_sobre.moc"
