/*
 * Drives the screen that picks the program's database, either a data file or a PostgreSQL server,
 * and checks what a save leaves behind. A test fills the fields, calls the click handlers directly
 * and reads the message boxes, beeps and end requests recorded by the fakes. The choice travels
 * through rede.ini: the screen writes Caminho there and Abre_Base, called afterwards as the next
 * start would, has to open that database. Refused or failed saves must not end the program.
 */
#include "data/Ini.h"
#include "shell/Frm_Abre_Total_Txt.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"
#include "support/TestData.h"

#include "data/Password.h"
#include "data/Schema.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

class TestFrmAbreTotalTxt : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    QString Rede_Ini() const { return QDir(t->folder).filePath(QStringLiteral("rede.ini")); }
    // Found by object name, so renaming the field in the screen means changing this lookup too;
    // findChild gives null when no child matches.
    QLineEdit* txtArquivo(Frm_Abre_Total_Txt& tela) const
    {
        return tela.findChild<QLineEdit*>(QStringLiteral("txtArquivo"));
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    // Qt Test runs escolhe once per row, with init and cleanup around each, so the rows share no
    // context.
    void escolhe_data()
    {
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("a file") << "/dados/Tarvo.mdb"
                                << "/dados/Tarvo.mdb";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void escolhe()
    {
        QFETCH(QString, escolhido);
        QFETCH(QString, mostrado);
        Frm_Abre_Total_Txt tela(t->ctx);
        QVERIFY(txtArquivo(tela)->isReadOnly());
        QVERIFY(txtArquivo(tela)->text().isEmpty());
        // Replaces the file chooser, so it must be set before the click. The path is only
        // displayed in this test; no file has to exist there.
        tela.Escolhe_Arquivo = [&](QWidget*) { return escolhido; };
        tela.cmdEscolhe_Click();
        QCOMPARE(txtArquivo(tela)->text(), mostrado);
        // Choosing alone writes nothing; rede.ini is left to cmd_Atualizar_Click.
        QVERIFY(!QFile::exists(Rede_Ini()));
    }

    void salvaEProximaAberturaUsa_data()
    {
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("chosen file") << true;
        QTest::newRow("nothing chosen: default file") << false;
    }
    void salvaEProximaAberturaUsa()
    {
        QFETCH(bool, escolhe);
        QTemporaryDir outraPasta;
        // A real database is needed here, unlike in escolhe, because Abre_Base opens it further
        // down.
        const QString outra = Cria_Base_Teste(outraPasta.path(), QStringLiteral("Tarvo.mdb"));
        Frm_Abre_Total_Txt tela(t->ctx);
        tela.Escolhe_Arquivo = [&](QWidget*) { return outra; };
        if (escolhe)
            tela.cmdEscolhe_Click();
        tela.cmd_Atualizar_Click();

        // With nothing chosen Caminho reads back empty, and the opening below then falls to
        // tarvo.mdb in the program folder.
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Rede_Ini()),
                 escolhe ? outra : QString());
        QCOMPARE(t->system.beeps, 2);
        QCOMPARE(int(t->messages.boxes.size()), 2);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Arquivo salvo com Sucesso!"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Exclamation);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(t->messages.boxes[1].prompt,
                 QStringLiteral("Este sistema sera fechado para realizar as novas alteracoes!"));
        QCOMPARE(t->messages.boxes[1].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[1].title, QStringLiteral("Tarvo"));
        // The fake counts the request to end instead of ending the process, which lets the test go
        // on and play the next start.
        QCOMPARE(t->system.ended, 1);

        Abre_Base(t->ctx);
        const QString esperado =
            escolhe ? outra : QDir(t->folder).filePath(QStringLiteral("tarvo.mdb"));
        // Canonical paths resolve links and relative parts, so two spellings of the same file
        // compare equal.
        QCOMPARE(QFileInfo(t->ctx.Caminho_Base).canonicalFilePath(),
                 QFileInfo(esperado).canonicalFilePath());
        // The file opened is a usable data file.
        QVERIFY(t->ctx.Base
                    ->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                       {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}})
                    .found());
    }

    void gravaOArquivoQueAAberturaLe()
    {
        // A file copied from another system keeps its upper-case name.
        const QString copiado = QDir(t->folder).filePath(QStringLiteral("REDE.INI"));
        QFile f(copiado);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Geral]\r\nCaminho=/velho/tarvo.mdb\r\n");
        // Closed before the screen is built, so that the text is on disk when rede.ini is looked
        // up.
        f.close();
        QTemporaryDir outraPasta;
        const QString outra = Cria_Base_Teste(outraPasta.path(), QStringLiteral("Tarvo.mdb"));
        Frm_Abre_Total_Txt tela(t->ctx);
        tela.Escolhe_Arquivo = [&](QWidget*) { return outra; };
        tela.cmdEscolhe_Click();
        tela.cmd_Atualizar_Click();
        QCOMPARE(t->system.ended, 1);
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), copiado), outra);
        // QDir name filters ignore case by default, so *.ini would also list a second rede.ini
        // written beside the copied file. Just one entry proves that the existing file was
        // updated.
        QCOMPARE(QDir(t->folder).entryList({QStringLiteral("*.ini")}, QDir::Files),
                 QStringList{QStringLiteral("REDE.INI")});
        Abre_Base(t->ctx);
        QCOMPARE(t->ctx.Caminho_Base, outra);
    }

    void falhaAoGravarNaoEncerra()
    {
        // A folder in the way: the file cannot be written, not even by root.
        QVERIFY(QDir(t->folder).mkdir(QStringLiteral("rede.ini")));
        Frm_Abre_Total_Txt tela(t->ctx);
        tela.Escolhe_Arquivo = [](QWidget*) { return QStringLiteral("/dados/Tarvo.mdb"); };
        tela.cmdEscolhe_Click();
        tela.cmd_Atualizar_Click();
        // The error is the only box: neither the success message nor the closing notice may follow
        // a failed write.
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QVERIFY(t->messages.boxes[0].prompt.contains(u"rede.ini"));
        QCOMPARE(t->system.ended, 0);
        QCOMPARE(t->system.beeps, 0);
        // Zero is QDialog's starting result as well as Rejected, so the failed save has not
        // accepted the screen.
        QCOMPARE(tela.result(), 0);
    }

    void sairNaoGrava()
    {
        Frm_Abre_Total_Txt tela(t->ctx);
        // The screen has to be visible first; otherwise the isVisible check after Escape would
        // pass without the key having done anything.
        QVERIFY(Mostra(tela));
        tela.Escolhe_Arquivo = [](QWidget*) { return QStringLiteral("/dados/Tarvo.mdb"); };
        tela.cmdEscolhe_Click();
        QTest::keyClick(&tela, Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        QVERIFY(!QFile::exists(Rede_Ini()));
        QCOMPARE(t->system.ended, 0);
    }

    void servidor_data()
    {
        QTest::addColumn<QString>("banco");    // @ the test's database
        QTest::addColumn<QString>("usuario");  // of the server
        QTest::addColumn<QString>("senha");    // @ the right one
        QTest::addColumn<QString>("mensagem"); // the only message, when refused
        QTest::newRow("no database") << ""
                                     << "tarvo_pw"
                                     << "@"
                                     << "Favor preencher o banco de dados.";
        QTest::newRow("no user") << "@"
                                 << ""
                                 << "@"
                                 << "Favor preencher o usuário.";
        // This row and the next two fail for different reasons but expect the same opening words,
        // since all three are refused by the connection attempt.
        QTest::newRow("wrong password") << "@"
                                        << "tarvo_pw"
                                        << "errada"
                                        << "Não foi possível conectar";
        QTest::newRow("no password kept") << "@"
                                          << "tarvo_pw"
                                          << ""
                                          << "Não foi possível conectar";
        QTest::newRow("no such database") << "nao_existe"
                                          << "tarvo_pw"
                                          << "@"
                                          << "Não foi possível conectar";
        QTest::newRow("right password") << "@"
                                        << "tarvo_pw"
                                        << "@"
                                        << "";
    }
    // A second workstation points itself at the server from the screen: the connection is tried
    // first; only then is the password kept (libpq's file, owner only) and rede.ini written, with
    // the URL and never the password.
    void servidor()
    {
        QFETCH(QString, banco);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        // Id128 gives 32 hex digits without braces or hyphens, so the name has 34 characters,
        // within PostgreSQL's limit of 63 bytes, and each row gets a database of its own.
        const QString nome = QStringLiteral("w_") + QUuid::createUuid().toString(QUuid::Id128);
        QString certa;
        const QUrl url(Cria_Base_Postgres_Senha(nome, &certa));
        if (url.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        // The host comes from the URL's query, where libpq accepts a socket directory whose
        // slashes would not fit in the host part.
        const QString socket = QUrlQuery(url).queryItemValue(QStringLiteral("host"));
        const QString pgpass = QDir(t->folder).filePath(QStringLiteral("pgpass"));
        // Points libpq at a password file inside the test folder, so the user's own file plays no
        // part. It must be set before any connection is tried.
        qputenv("PGPASSFILE", QFile::encodeName(pgpass));

        Frm_Abre_Total_Txt tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* servidor = tela.findChild<QRadioButton*>(QStringLiteral("Opt_Servidor"));
        QVERIFY(!servidor->isChecked());
        QVERIFY(!tela.findChild<QWidget*>(QStringLiteral("Txt_Servidor"))->isEnabled());
        servidor->setChecked(true);
        // The two choices exclude each other: turning the server on disables the file box, as the
        // server fields were disabled before.
        QVERIFY(!txtArquivo(tela)->isEnabled());
        auto campo = [&](const char* n) { return tela.findChild<QLineEdit*>(QLatin1String(n)); };
        campo("Txt_Servidor")->setText(socket);
        // The port counts even over a local socket, because PostgreSQL puts it in the socket's
        // file name.
        tela.findChild<QSpinBox*>(QStringLiteral("Txt_Porta"))->setValue(5432);
        // An @ in the row becomes the value made for this run, such as the w_ name; other text,
        // such as nao_existe, is typed as it stands.
        campo("Txt_Banco")->setText(banco == u"@" ? nome : banco);
        campo("Txt_Usuario")->setText(usuario);
        campo("Txt_Senha")->setText(senha == u"@" ? certa : senha);
        tela.cmd_Atualizar_Click();

        if (!mensagem.isEmpty()) {
            QCOMPARE(int(t->messages.boxes.size()), 1);
            // Only the opening words are compared, which leaves the screen free to add the details
            // of the failure.
            QVERIFY2(t->messages.boxes[0].prompt.startsWith(mensagem),
                     qPrintable(t->messages.boxes[0].prompt));
            QVERIFY(!QFile::exists(Rede_Ini()));
            QVERIFY(!QFile::exists(pgpass));
            QCOMPARE(t->system.ended, 0);
            // The environment belongs to the whole process, so the variable would otherwise reach
            // later rows with a path in this row's folder.
            qunsetenv("PGPASSFILE");
            return;
        }
        QCOMPARE(t->system.ended, 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Arquivo salvo com Sucesso!"));
        const QString caminho =
            Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Rede_Ini());
        QCOMPARE(QUrl(caminho).userName(), QStringLiteral("tarvo_pw"));
        // QUrl keeps the leading slash in the path, so the database name is compared with one in
        // front.
        QCOMPARE(QUrl(caminho).path(), u'/' + nome);
        QFile ini(Rede_Ini());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Searches the whole file, not just Caminho, so the password may not appear under another
        // key either.
        QVERIFY(!ini.readAll().contains(certa.toLatin1()));
        // On Unix Qt reports the current user's rights besides the owner's. Masking out the user
        // bits leaves just the two owner bits for mode 0600, and a group or other bit makes the
        // comparison fail.
        QCOMPARE(QFile::permissions(pgpass) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The next start opens the server with the kept password alone.
        Abre_Base(t->ctx);
        QCOMPARE(t->ctx.Caminho_Base, caminho);

        // Opened again, the screen shows the server; saving with no password typed keeps the
        // one in the file.
        t->messages.boxes.clear();
        // The fields are checked without showing the screen, so its constructor must already load
        // them from rede.ini.
        Frm_Abre_Total_Txt outra(t->ctx);
        QVERIFY(outra.findChild<QRadioButton*>(QStringLiteral("Opt_Servidor"))->isChecked());
        QCOMPARE(outra.findChild<QLineEdit*>(QStringLiteral("Txt_Banco"))->text(), nome);
        QCOMPARE(outra.findChild<QLineEdit*>(QStringLiteral("Txt_Servidor"))->text(), socket);
        outra.cmd_Atualizar_Click();
        // The count runs on from the first save in the same context, hence 2.
        QCOMPARE(t->system.ended, 2);
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Rede_Ini()), caminho);
        qunsetenv("PGPASSFILE");
    }

    void filtroListaSoABase()
    {
        const QString filtro = Frm_Abre_Total_Txt::Filtro();
        QVERIFY(filtro.startsWith(u"Base(*.mdb)"));
        // Anchored at the end, this takes the last parenthesised group, which holds the patterns,
        // and not the (*.mdb) of the label.
        const QRegularExpression padroes(QStringLiteral("\\(([^()]*)\\)$"));
        const auto achado = padroes.match(filtro);
        QVERIFY(achado.hasMatch());
        QTemporaryDir pasta;
        // The three spellings of tarvo.mdb must be listed; another name, an extra suffix and an
        // extra prefix must not. They are separate files only where file names are case-sensitive.
        for (const QString nome :
             {"Tarvo.mdb", "tarvo.mdb", "TARVO.MDB", "outra.mdb", "tarvo.mdb.bak", "xtarvo.mdb"}) {
            QFile f(QDir(pasta.path()).filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The patterns are separated by spaces. Sorting by name puts capitals before small
        // letters, which gives TARVO, Tarvo, tarvo.
        QStringList listados =
            QDir(pasta.path()).entryList(achado.captured(1).split(u' '), QDir::Files, QDir::Name);
        QCOMPARE(listados, (QStringList{"TARVO.MDB", "Tarvo.mdb", "tarvo.mdb"}));
    }
};

QTEST_MAIN(TestFrmAbreTotalTxt)
#include "tst_frm_abre_total_txt.moc"
