/*
 * Drives the backup and restore dialogs and the main window through Qt Test, with message boxes
 * and screen openings recorded in a TestContext instead of shown to a user. A typical case
 * prepares a database, fills a dialog by calling its handlers directly, starts the job and waits
 * for Terminado before checking boxes, widgets and data. Jobs finish only while the event loop
 * runs, so what is asserted between the click and the wait describes the busy state. Success is
 * judged by comparing content snapshots taken before a change with what the databases hold
 * afterwards.
 */
#include "BackupTest.h"

#include "maintenance/backup/BackupFolder.h"
#include "maintenance/clsHuffman.h"
#include "maintenance/screens/Frm_Back_UP.h"
#include "maintenance/screens/Frm_Restore.h"
#include "maintenance/screens/Registro_Manutencao.h"
#include "shell/Frm_Principal.h"
#include "shell/frm_sel_path.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

namespace {

// Searches the whole child tree by objectName and by type; the result is null when either differs,
// so a test may ask for a base class such as QWidget when only common properties matter.
template <class T> T* filho(QWidget& tela, const char* nome)
{
    return tela.findChild<T*>(QString::fromLatin1(nome));
}

// The data in use is not the default file beside the program: rede.ini names another.
struct Instalada {
    TestContext t;
    QTemporaryDir dados;
    QString configurada;
    QString pasta; // where the backups go

    Instalada()
    {
        Cria_Base_Teste(t.folder); // an old default file, which must stay out of it
        configurada = Cria_Base_Teste(dados.path(), QStringLiteral("loja.mdb"), true);
        // Must be written before Abre_Base below, which takes the path of loja.mdb from it;
        // otherwise the context would not be on the configured database.
        Grava(QDir(t.folder).filePath(QStringLiteral("rede.ini")),
              "[Geral]\nCaminho=" + configurada.toUtf8() + "\n");
        Abre_Base(t.ctx);
        // The two values differ so that the history row can show which one was stored.
        t.ctx.Sessao.Usuario = QStringLiteral("maria");
        t.ctx.Sessao.Nome_Usuario = QStringLiteral("Maria da Silva");
        // The destination has to exist beforehand: backupQueFalha shows that a backup into a
        // missing folder ends in an error.
        QDir(t.folder).mkpath(QStringLiteral("backups"));
        pasta = QDir(t.folder).filePath(QStringLiteral("backups"));
    }
};

// Waits up to 30 seconds for the job of either dialog. The signal is named as a string because
// QDialog itself has no Terminado, so it is looked up at run time in the real class. The spy
// counts only what is emitted after its creation: call this right after the click, before anything
// else runs the event loop, or the signal is missed and the result is false.
bool espera(QDialog& tela)
{
    QSignalSpy fim(&tela, SIGNAL(Terminado()));
    return fim.count() > 0 || fim.wait(30000);
}

// Finds a command one level below a top menu, comparing texts without their & mnemonics, so
// "Back&up" matches "Backup". The menu argument is stripped as well but texto is not, so it must
// be passed without &. Returns null when nothing matches.
QAction* Entrada(QMainWindow& janela, const QString& menu, const QString& texto)
{
    for (QAction* topo : janela.menuBar()->actions())
        if (QString(topo->text()).remove(u'&') == QString(menu).remove(u'&') && topo->menu())
            for (QAction* a : topo->menu()->actions())
                if (QString(a->text()).remove(u'&') == texto)
                    return a;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a separate case. The class has no fields: each case builds its
// own context, so none depends on the order or the leftovers of another.
class TstTelasBackup : public QObject {
    Q_OBJECT

private slots:
    void backupAbre()
    {
        TestContext t;
        t.withDatabase();
        Frm_Back_UP tela(t.ctx);
        QCOMPARE(tela.windowTitle(), QStringLiteral("BACKUP de base de dados ..."));
        QCOMPARE(filho<QLabel>(tela, "Label2")->text(),
                 QStringLiteral("Selecione local e Click em Criar Backup."));
        QCOMPARE(filho<QLabel>(tela, "Label1_1")->text(),
                 QStringLiteral("Selecione local para armazenar o BACKUP"));
        QVERIFY(filho<QLineEdit>(tela, "Text2")->isReadOnly());
        QCOMPARE(filho<QPushButton>(tela, "but_gen_rpt")->text(), QStringLiteral("Criar Backup"));
        QCOMPARE(filho<QWidget>(tela, "BT_Sair")->toolTip(), QStringLiteral("Sair (ESC)"));
        // Showing a window also shows the children that were not hidden explicitly, so the next
        // two checks mean something only after this call.
        tela.show();
        QVERIFY(filho<QLabel>(tela, "Label3")->isHidden());
        QVERIFY(filho<QProgressBar>(tela, "ProgressBar1")->isHidden());
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(tela.minimumSize(), tela.maximumSize());
    }

    void backupSemPasta()
    {
        TestContext t;
        t.withDatabase();
        Frm_Back_UP tela(t.ctx);
        // Text2 is still empty, so the handler answers with a box before it returns and starts no
        // job; no waiting is needed here.
        tela.but_gen_rpt_Click();
        QCOMPARE(int(t.messages.boxes.size()), 1);
        QCOMPARE(t.messages.boxes[0].prompt,
                 QStringLiteral("Selecione o local do Backup e clique no botao Criar Backup..."));
        QCOMPARE(t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t.messages.boxes[0].title, QStringLiteral("Selecionar local do Backup..."));
        QVERIFY(!tela.Trabalhando());
    }

    // The folder picker fills the field on OK, and leaves it on Esc.
    void escolheAPasta()
    {
        TestContext t;
        t.withDatabase();
        Frm_Back_UP tela(t.ctx);
        QTemporaryDir pasta;
        // The script plays the user while the picker is open: it receives the dialog, and its
        // return value is the result Command1_Click gets. The cast below relies on the key naming
        // the same class.
        t.screens.scripts[QStringLiteral("frm_sel_path")] = [&](QDialog& d) {
            auto& seletor = static_cast<frm_sel_path&>(d);
            seletor.Dir1_Change(pasta.path());
            filho<QPushButton>(seletor, "cmdOk")->click();
            return int(QDialog::Accepted);
        };
        tela.Command1_Click();
        QCOMPARE(filho<QLineEdit>(tela, "Text2")->text(), QDir::toNativeSeparators(pasta.path()));
        // Replaces the first script, so the second opening is cancelled and the field must keep
        // the earlier path.
        t.screens.scripts[QStringLiteral("frm_sel_path")] = [](QDialog&) {
            return int(QDialog::Rejected);
        };
        tela.Command1_Click();
        QCOMPARE(filho<QLineEdit>(tela, "Text2")->text(), QDir::toNativeSeparators(pasta.path()));
    }

    void backupDaBaseEmUso()
    {
        Instalada i;
        // Taken before the backup, as the reference for the round trip at the end of this case.
        const QString conteudo = Conteudo(*i.t.ctx.Base);
        Frm_Back_UP tela(i.t.ctx);
        tela.show();
        filho<QLineEdit>(tela, "Text2")->setText(i.pasta);
        QStringList vistos;
        // Label3 is read at the moment the box opens, because the caption belongs to the running
        // job and the dialog is closed by the time the wait ends.
        i.t.messages.onBox = [&](const FakeMessages::Box&) {
            vistos << filho<QLabel>(tela, "Label3")->text();
        };
        // Connected before the click so that no emission can be missed.
        QSignalSpy fim(&tela, &Frm_Back_UP::Terminado);
        tela.but_gen_rpt_Click();
        // The click returns with the job still pending; these checks run before the event loop can
        // deliver its end.
        QVERIFY(tela.Trabalhando());
        QVERIFY(!filho<QPushButton>(tela, "but_gen_rpt")->isEnabled());
        QVERIFY(filho<QProgressBar>(tela, "ProgressBar1")->isVisible());
        // Esc, the exit button and the close box are refused meanwhile.
        tela.reject();
        tela.close();
        QVERIFY(tela.isVisible());
        QVERIFY(fim.wait(30000));
        QVERIFY(!tela.isVisible());
        // The refused reject() above must not leave its own result behind: the dialog ends as
        // accepted.
        QCOMPARE(tela.result(), int(QDialog::Accepted));
        QCOMPARE(int(i.t.messages.boxes.size()), 1);
        QCOMPARE(
            i.t.messages.boxes[0].prompt,
            QStringLiteral(
                "BACKUP realizado com sucesso !\r\nLembre-se de efetuar backup todos os dias"));
        QCOMPARE(i.t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(i.t.messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(vistos, QStringList{QStringLiteral("Salvando base de dados...")});
        QCOMPARE(filho<QProgressBar>(tela, "ProgressBar1")->value(), 0);

        // One history row, with the clock's date and time, the user and the folder.
        const Rows h =
            i.t.ctx.Base->Abre_Consulta(QStringLiteral("SELECT * FROM historico_backup"));
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.first().text(u"Data"), QStringLiteral("22/12/2026"));
        QCOMPARE(h.first().text(u"Hora"), QStringLiteral("09:30:15"));
        QCOMPARE(h.first().text(u"Usuario"), QStringLiteral("maria")); // the login, not the name
        QCOMPARE(h.first().text(u"Caminho"), i.pasta);

        // The configured data was backed up, not the default file beside the program.
        const QString arquivo = BackupFolder::arquivo(i.pasta);
        QTemporaryDir volta;
        // The file is restored over a separate database, so the comparison reads what the backup
        // holds and not the live data.
        const QString alvo = Cria_Base_Teste(volta.path());
        clsHuffman codec;
        BackupService(alvo, {}, volta.path()).Restore(arquivo, codec);
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudo);
    }

    void backupQueFalha()
    {
        TestContext t;
        t.withDatabase();
        Frm_Back_UP tela(t.ctx);
        // The folder "sumiu" is never created, which makes the job fail after it has started; the
        // failure also ends in Terminado.
        filho<QLineEdit>(tela, "Text2")->setText(QDir(t.folder).filePath(QStringLiteral("sumiu")));
        tela.but_gen_rpt_Click();
        QVERIFY(espera(tela));
        QCOMPARE(int(t.messages.boxes.size()), 1);
        // The message must name the folder; on failure the test log prints the whole prompt.
        QVERIFY2(t.messages.boxes[0].prompt.contains(u"sumiu"),
                 qPrintable(t.messages.boxes[0].prompt));
        QCOMPARE(t.messages.boxes[0].icon, MessageService::NoIcon);
        // A failed backup is not recorded as one.
        QVERIFY(
            t.ctx.Base->Abre_Consulta(QStringLiteral("SELECT * FROM historico_backup")).isEmpty());
    }

    void restoreAbre()
    {
        TestContext t;
        t.withDatabase();
        Frm_Restore tela(t.ctx);
        QCOMPARE(tela.windowTitle(), QStringLiteral("Restauração de base de dados ...."));
        QCOMPARE(filho<QLabel>(tela, "Label1_2")->text(),
                 QStringLiteral("Selecione o local e clique no botão restaurar"));
        QCOMPARE(filho<QLabel>(tela, "Label1_0")->text(),
                 QStringLiteral("Selecione arquivo de backup"));
        QCOMPARE(filho<QPushButton>(tela, "CMD_RESTORE")->text(), QStringLiteral("Restaurar"));
        QCOMPARE(tela.Arquivo(), QString());
        tela.show();
        QVERIFY(filho<QLabel>(tela, "Label3")->isHidden());
        QVERIFY(filho<QProgressBar>(tela, "ProgressBar1")->isHidden());
        // With no file chosen the handler only shows a box and returns.
        tela.CMD_RESTORE_Click();
        QCOMPARE(int(t.messages.boxes.size()), 1);
        QCOMPARE(t.messages.boxes[0].prompt,
                 QStringLiteral("Selecione o arquivo de backup e clique no botão restaurar..."));
        QCOMPARE(t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t.messages.boxes[0].title, QStringLiteral("Selecione o caminho ..."));
    }

    void listaSoBackups()
    {
        TestContext t;
        t.withDatabase();
        QTemporaryDir pasta;
        // Only the last extension counts, in any letter case: "B.BK" and "c.Bk" stay, while
        // "tarvo_Backup.bk.sha256" ends in another extension and "d.bkp" merely begins like one.
        for (const char* nome : {"tarvo_Backup.bk", "tarvo_Backup.bk.sha256", "B.BK", "c.Bk",
                                 "d.bkp", "e.txt", "semextensao"})
            Grava(pasta.filePath(QString::fromLatin1(nome)), "x");
        // A directory with a matching name must not be listed as a file. Of the eight entries
        // created, three remain.
        QDir(pasta.path()).mkpath(QStringLiteral("pasta.bk"));
        Frm_Restore tela(t.ctx);
        tela.Dir1_Change(pasta.path());
        QCOMPARE(tela.Arquivos(), QStringList({"B.BK", "c.Bk", "tarvo_Backup.bk"}));
        tela.File1_Click(QStringLiteral("c.Bk"));
        QCOMPARE(tela.Arquivo(), QDir::toNativeSeparators(pasta.filePath(QStringLiteral("c.Bk"))));
        // Another folder or drive forgets the file chosen.
        tela.Dir1_Change(QDir::rootPath());
        QCOMPARE(tela.Arquivo(), QString());
        tela.Dir1_Change(pasta.path());
        tela.File1_Click(QStringLiteral("B.BK"));
        tela.Drive1_Change(QDir::toNativeSeparators(QDir::rootPath()));
        QCOMPARE(tela.Arquivo(), QString());
        // A root gets the name appended directly.
        tela.File1_Click(QStringLiteral("x.bk"));
        // With the root "/", the result is "/x.bk" and not "//x.bk". The name is joined without a
        // box even though this test creates no such file.
        QCOMPARE(tela.Arquivo(),
                 QDir::toNativeSeparators(QDir::rootPath()) + QStringLiteral("x.bk"));
        QVERIFY(t.messages.boxes.empty());
    }

    void pastaSemAcesso()
    {
        TestContext t;
        t.withDatabase();
        Frm_Restore tela(t.ctx);
        tela.Dir1_Change(QStringLiteral("/nao/existe/pasta"));
        QCOMPARE(int(t.messages.boxes.size()), 1);
        QCOMPARE(t.messages.boxes[0].prompt, QStringLiteral("Pasta sem acesso ..."));
        QCOMPARE(t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t.messages.boxes[0].title, QStringLiteral("Drive sem acesso ..."));
        // The drive handler reports an unreachable path too, so the count goes from one box to
        // two.
        tela.Drive1_Change(QStringLiteral("/nao/existe"));
        QCOMPARE(int(t.messages.boxes.size()), 2);
    }

    void restauraNaBaseAberta()
    {
        Instalada i;
        clsHuffman codec;
        const QString arquivo =
            BackupService(i.configurada, {}, i.t.folder).Backup(i.pasta, codec).arquivo;
        const QString conteudo = Conteudo(*i.t.ctx.Base);
        // The live data now differs from the backup both in changed rows and in deleted ones, so
        // the restore has to bring back both kinds.
        Altera(*i.t.ctx.Base, QStringLiteral("DEPOIS DO BACKUP"));
        i.t.ctx.Base->Executa(QStringLiteral("DELETE FROM fornecedor"));
        // Bytes of the default file beside the program, which the restore must leave untouched.
        const QByteArray padrao = Bytes(QDir(i.t.folder).filePath(QStringLiteral("tarvo.mdb")));

        Frm_Restore tela(i.t.ctx);
        tela.show();
        tela.Dir1_Change(i.pasta);
        tela.File1_Click(QStringLiteral("tarvo_Backup.bk"));
        QSignalSpy fim(&tela, &Frm_Restore::Terminado);
        tela.CMD_RESTORE_Click();
        QVERIFY(tela.Trabalhando());
        QVERIFY(!filho<QPushButton>(tela, "CMD_RESTORE")->isEnabled());
        tela.reject();
        QVERIFY(tela.isVisible());
        QVERIFY(fim.wait(30000));
        QVERIFY(!tela.isVisible());
        // Unlike a backup, a successful restore shows no message, and with the .sha256 file
        // present it asks nothing either.
        QVERIFY(i.t.messages.boxes.empty());
        // The program's own connections, never closed, read the restored data.
        QCOMPARE(Conteudo(*i.t.ctx.Base), conteudo);
        QCOMPARE(Conteudo(*i.t.ctx.Report), conteudo);
        QCOMPARE(Bytes(QDir(i.t.folder).filePath(QStringLiteral("tarvo.mdb"))), padrao);
    }

    void restauraDanificado()
    {
        Instalada i;
        clsHuffman codec;
        const QString arquivo =
            BackupService(i.configurada, {}, i.t.folder).Backup(i.pasta, codec).arquivo;
        QByteArray b = Bytes(arquivo);
        // XOR with 4 flips a single bit in the middle of the file, for example 0x41 becomes 0x45,
        // and leaves the length unchanged.
        b[b.size() / 2] = char(b[b.size() / 2] ^ 4);
        Grava(arquivo, b);
        // Without the digest file the dialog asks whether to go on; answering yes lets the damage
        // reach the checks made during the restore itself.
        QFile::remove(BackupFolder::sha256De(arquivo));
        Altera(*i.t.ctx.Base, QStringLiteral("FICA"));
        // Read after Altera, so it includes the FICA change that must survive the failed restore.
        const QByteArray vivo = Bytes(i.configurada);

        Frm_Restore tela(i.t.ctx);
        tela.Dir1_Change(i.pasta);
        tela.File1_Click(QStringLiteral("tarvo_Backup.bk"));
        // Set before the click, because the question is asked inside CMD_RESTORE_Click.
        i.t.messages.answer(MessageService::AnswerYes);
        tela.CMD_RESTORE_Click();
        QVERIFY(espera(tela));
        // First the question about the missing digest, then the error that ends the job.
        QCOMPARE(int(i.t.messages.boxes.size()), 2);
        QCOMPARE(i.t.messages.boxes[0].buttons, MessageService::YesNo);
        // The block's checksum stops most flips; the check of the data file those that slip by.
        const QString& prompt = i.t.messages.boxes[1].prompt;
        QVERIFY2(prompt.contains(u"checksum") || prompt.contains(u"não é um backup"),
                 qPrintable(i.t.messages.boxes[1].prompt));
        QCOMPARE(i.t.messages.boxes[1].title, QStringLiteral("Restauração de base de dados ...."));
        QCOMPARE(Bytes(i.configurada), vivo);
        // The file is unchanged byte for byte, and the connection that stayed open still reads the
        // changed row.
        QVERIFY(
            i.t.ctx.Base
                ->Abre_Consulta(QStringLiteral("SELECT * FROM produtos WHERE descricao = 'FICA'"))
                .found());
    }

    // A backup without its .sha256 is restored only when the user says so.
    void semSomaPergunta()
    {
        Instalada i;
        clsHuffman codec;
        const QString arquivo =
            BackupService(i.configurada, {}, i.t.folder).Backup(i.pasta, codec).arquivo;
        QFile::remove(BackupFolder::sha256De(arquivo));
        const QString conteudo = Conteudo(*i.t.ctx.Base);
        Altera(*i.t.ctx.Base, QStringLiteral("DEPOIS DO BACKUP"));
        const QString alterado = Conteudo(*i.t.ctx.Base);

        Frm_Restore tela(i.t.ctx);
        tela.Dir1_Change(i.pasta);
        tela.File1_Click(QStringLiteral("tarvo_Backup.bk"));
        i.t.messages.answer(MessageService::AnswerNo);
        tela.CMD_RESTORE_Click();
        // Answering no returns from the click without starting a job, so there is no Terminado to
        // wait for.
        QVERIFY(!tela.Trabalhando());
        QCOMPARE(int(i.t.messages.boxes.size()), 1);
        QCOMPARE(i.t.messages.boxes[0].icon, MessageService::Question);
        QCOMPARE(i.t.messages.boxes[0].buttons, MessageService::YesNo);
        QVERIFY2(i.t.messages.boxes[0].prompt.contains(u"não tem soma SHA-256"),
                 qPrintable(i.t.messages.boxes[0].prompt));
        QCOMPARE(Conteudo(*i.t.ctx.Base), alterado);

        // The same dialog keeps the chosen file after the refusal, so a second click is enough to
        // ask again.
        i.t.messages.answer(MessageService::AnswerYes);
        tela.CMD_RESTORE_Click();
        QVERIFY(espera(tela));
        // One question per click makes two; the successful restore adds no box.
        QCOMPARE(int(i.t.messages.boxes.size()), 2);
        QCOMPARE(Conteudo(*i.t.ctx.Base), conteudo);
    }

    // The main window's menu and toolbar reach the registered screens.
    void menuEBarra()
    {
        TestContext t;
        t.withDatabase();
        // Registers the screens under the names the menu opens them by.
        Registra_Manutencao(t.screens);
        QVERIFY(t.screens.has(QStringLiteral("Frm_Back_UP")));
        QVERIFY(t.screens.has(QStringLiteral("Frm_Restore")));
        Frm_Principal janela(t.ctx);
        janela.Abre_Sessao();
        Entrada(janela, QStringLiteral("Base de Dados"), QStringLiteral("Backup"))->trigger();
        Entrada(janela, QStringLiteral("Base de Dados"), QStringLiteral("Restaurar"))->trigger();
        // The toolbar button is found by its tooltip; if none matched, the list below would be one
        // entry short.
        for (QAction* a : janela.findChild<QToolBar*>()->actions())
            if (a->toolTip() == u"BackUp da Base de Dados")
                a->trigger();
        QCOMPARE(t.screens.opened, QStringList({"Frm_Back_UP", "Frm_Restore", "Frm_Back_UP"}));
        // Changed with the window already open: the entry is still found in the menu, and the
        // level is checked when it is triggered.
        t.ctx.Sessao.Nivel = QStringLiteral("Usuario");
        Entrada(janela, QStringLiteral("Base de Dados"), QStringLiteral("Restaurar"))->trigger();
        // The refused command opened nothing, so the count stays at three and only a message is
        // added.
        QCOMPARE(t.screens.opened.size(), 3);
        QCOMPARE(t.messages.boxes.back().prompt, QStringLiteral("Usuario sem permissoes"));
    }
};

// Generates main() with the application object the widgets need. The .moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstTelasBackup)
#include "tst_telas_backup.moc"
