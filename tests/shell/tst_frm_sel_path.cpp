/*
 * Drives the folder picker through its handlers, button and keys, and checks what a caller sees:
 * the current path, the Escolhido signal and the dialog result. Each case declares its TestContext
 * before the dialog, so the dialog is destroyed first. Expected paths pass through
 * QDir::toNativeSeparators, because the screen shows them with the platform's own separators.
 */
#include "shell/frm_sel_path.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestFrmSelPath : public QObject {
    Q_OBJECT

private slots:
    void abreNaRaizEEscolhe()
    {
        TestContext t;
        frm_sel_path tela(t.ctx);
        QCOMPARE(tela.windowTitle(), QStringLiteral("Diretório ..."));
        QCOMPARE(tela.Caminho(), QDir::toNativeSeparators(QDir::rootPath()));
        QTemporaryDir pasta;
        // Calling the handler directly stands for picking a folder; the label must already show
        // the new path when it returns.
        tela.Dir1_Change(pasta.path());
        QCOMPARE(tela.findChild<QLabel*>(QStringLiteral("Label1_1"))->text(),
                 QDir::toNativeSeparators(pasta.path()));
        QSignalSpy escolhido(&tela, &frm_sel_path::Escolhido);
        tela.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        QCOMPARE(escolhido.count(), 1);
        QCOMPARE(escolhido.at(0).at(0).toString(), QDir::toNativeSeparators(pasta.path()));
        QCOMPARE(tela.result(), int(QDialog::Accepted));
    }

    void driveSemAcesso()
    {
        TestContext t;
        frm_sel_path tela(t.ctx);
        tela.Drive1_Change(QStringLiteral("/nao/existe/drive"));
        QCOMPARE(int(t.messages.boxes.size()), 1);
        QCOMPARE(t.messages.boxes[0].prompt, QStringLiteral("Não posso acesar o drive ..."));
        QCOMPARE(t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t.messages.boxes[0].title, QStringLiteral("Drive sem acesso ..."));
        // A refused drive leaves the path where it was, here the root the dialog opened on.
        QCOMPARE(tela.Caminho(), QDir::toNativeSeparators(QDir::rootPath()));
    }

    void escNaoCopia()
    {
        TestContext t;
        frm_sel_path tela(t.ctx);
        // Attached before the key press, since a spy records only signals emitted after its
        // construction.
        QSignalSpy escolhido(&tela, &frm_sel_path::Escolhido);
        QVERIFY(Mostra(tela));
        QTest::keyClick(&tela, Qt::Key_Escape);
        QCOMPARE(tela.result(), int(QDialog::Rejected));
        QCOMPARE(escolhido.count(), 0);
    }
};

QTEST_MAIN(TestFrmSelPath)
#include "tst_frm_sel_path.moc"
