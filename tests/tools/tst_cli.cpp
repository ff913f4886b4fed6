/*
 * Runs the built tarvo-admin and tarvo programs as child processes and judges them by exit status,
 * the two output streams and the files they leave behind. The cases share a temporary home folder,
 * where locate writes rede.ini, and one data file made before the first case. Each slot with a
 * _data partner runs once per row of that table. Since ajuda requires rede.ini to be absent and
 * the locate cases compare its content, a case that writes it also removes it at the end. Cases
 * that need a PostgreSQL server or the script tool skip themselves when it is absent.
 */
#include "support/TestData.h"

#include "data/Database.h"
#include "data/Ini.h"
#include "data/Password.h"
#include "data/Schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtTest>

namespace {

// One finished run. A codigo of -1 stands for a process that crashed, so it matches none of the
// statuses 0, 1 and 2 that the cases expect.
struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

// TARVO_BINARY_DIR has to be a string literal macro: the compiler joins it to the rest of the
// path.
QString admin()
{
    return QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin");
}

} // namespace

// The command line's manners: help and usage, exit statuses, --quiet, progress only on a
// terminal, one language, and `locate`.
class TstCli : public QObject {
    Q_OBJECT

    QTemporaryDir home_; // TARVO_HOME: rede.ini, tarvo.conf
    // Holds the data file and the bad files that locateArquivo points at, apart from the home
    // folder whose content the cases inspect.
    QTemporaryDir dados_;
    QString base_; // a data file with sample rows

    // Starts from the caller's environment, so things like PATH survive, then redirects the
    // settings folder and the libpq password file into home_. Without these two a run would read
    // or change the files of whoever runs the tests.
    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        env.insert(QStringLiteral("PGPASSFILE"), home_.filePath(QStringLiteral("pgpass")));
        // As cron runs it: no session folder, no display.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // An inherited platform choice would hide how the programs behave when nothing in the
        // environment names one.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // Blocks until the process ends. Both streams are collected while it waits, so a long output
    // does not stall the child on a full pipe.
    Saida roda(const QString& programa, const QStringList& args,
               const QProcessEnvironment& env) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programa, args);
        p.waitForFinished(120000);
        // An exit code means something only after a normal exit; a crash is turned into -1 here.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    Saida roda(const QStringList& args) const { return roda(admin(), args, ambiente()); }

    QString rede() const { return home_.filePath(QStringLiteral("rede.ini")); }
    // The data location the programs would read from rede.ini, fetched with the project's own
    // reader to compare with what locate was given.
    QString caminho() const
    {
        return Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), rede());
    }

private slots:
    void initTestCase()
    {
        base_ = Cria_Base_Teste(dados_.path(), QStringLiteral("tarvo.mdb"), true);
    }

    void ajuda_data()
    {
        // The row names repeat the command line, so a failure shows at once which spelling broke.
        QTest::addColumn<QStringList>("args");
        // Compared with startsWith: each row gives only how the text begins, and the rest of the
        // help may change freely.
        QTest::addColumn<QString>("espera");
        QTest::newRow("--help") << QStringList{"--help"} << "uso: tarvo-admin create";
        QTest::newRow("-h") << QStringList{"-h"} << "uso: tarvo-admin create";
        QTest::newRow("help") << QStringList{"help"} << "uso: tarvo-admin create";
        QTest::newRow("help backup") << QStringList{"help", "backup"} << "uso: tarvo-admin backup";
        QTest::newRow("check --help") << QStringList{"check", "--help"} << "uso: tarvo-admin check";
        QTest::newRow("print --help") << QStringList{"print", "--help"} << "uso: tarvo-admin print";
        QTest::newRow("restore -h") << QStringList{"restore", "-h"} << "uso: tarvo-admin restore";
        QTest::newRow("locate --help")
            << QStringList{"locate", "--help"} << "uso: tarvo-admin locate";
        // The version is joined in from the build's macro, so a new version needs no change here.
        QTest::newRow("--version") << QStringList{"--version"} << "tarvo-admin " TARVO_VERSION;
    }
    // On standard output, exit status 0, nothing looked for nor written.
    void ajuda()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, espera);
        const Saida s = roda(args);
        QCOMPARE(s.codigo, 0);
        QVERIFY2(s.out.startsWith(espera), qPrintable(s.out));
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
        // Depends on the order of cases: nothing that runs before this one may leave a rede.ini in
        // home_.
        QVERIFY(!QFile::exists(rede()));
    }

    void tarvoVersao_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::newRow("--version") << "--version";
        QTest::newRow("--help") << "--help";
    }
    // Without a display, as in a terminal over ssh.
    void tarvoVersao()
    {
        QFETCH(QString, arg);
        // Goes through the longer overload because this is the windowed program, not tarvo-admin.
        const Saida s = roda(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo"), {arg}, ambiente());
        QCOMPARE(s.codigo, 0);
        // The failure message joins both streams, since a program that cannot reach a display
        // would complain on standard error and leave standard output empty.
        QVERIFY2(s.out.startsWith(arg == u"--version" ? QStringLiteral("tarvo " TARVO_VERSION)
                                                      : QStringLiteral("uso: tarvo")),
                 qPrintable(s.out + s.err));
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
    }

    void linhaErrada_data()
    {
        QTest::addColumn<QStringList>("args");
        // A known command gets its own usage, anything else the general one: "print xyz x.pdf"
        // shows that of print, while "xyz" alone shows the one starting with create.
        QTest::addColumn<QString>("uso"); // the usage shown
        QTest::newRow("nothing") << QStringList{} << "uso: tarvo-admin create";
        QTest::newRow("unknown command") << QStringList{"xyz"} << "uso: tarvo-admin create";
        QTest::newRow("print unknown report")
            << QStringList{"print", "xyz", "x.pdf"} << "uso: tarvo-admin print";
        QTest::newRow("print no output")
            << QStringList{"print", "produtos"} << "uso: tarvo-admin print";
        QTest::newRow("print bad order number")
            << QStringList{"print", "pedido", "doze", "x.pdf"} << "uso: tarvo-admin print";
        QTest::newRow("print unknown option")
            << QStringList{"print", "produtos", "x.pdf", "--bogus"} << "uso: tarvo-admin print";
        QTest::newRow("check two") << QStringList{"check", "a", "b"} << "uso: tarvo-admin check";
        QTest::newRow("create nothing") << QStringList{"create"} << "uso: tarvo-admin create";
        QTest::newRow("encode one") << QStringList{"encode", "a"} << "uso: tarvo-admin encode";
        QTest::newRow("decode three")
            << QStringList{"decode", "a", "b", "c"} << "uso: tarvo-admin decode";
        QTest::newRow("backup nothing") << QStringList{"backup"} << "uso: tarvo-admin backup";
        // Zero is a well-formed number, yet it is refused as a usage error instead of being taken
        // as keeping no backups.
        QTest::newRow("backup keep zero")
            << QStringList{"backup", "x", "--keep", "0"} << "uso: tarvo-admin backup";
        QTest::newRow("restore unknown option")
            << QStringList{"restore", "x.bk", "--bogus"} << "uso: tarvo-admin restore";
        QTest::newRow("migrate one") << QStringList{"migrate", "a"} << "uso: tarvo-admin migrate";
        QTest::newRow("locate nothing") << QStringList{"locate"} << "uso: tarvo-admin locate";
        // The password option belongs to server addresses. The expected status is 2, where a file
        // that is merely missing gives 1, so the option is judged before the file.
        QTest::newRow("locate password for a file")
            << QStringList{"locate", "x.mdb", "--ask-password"} << "uso: tarvo-admin locate";
    }
    // Exit status 2 and the command's usage on standard error; nothing on standard output.
    void linhaErrada()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, uso);
        const Saida s = roda(args);
        QCOMPARE(s.codigo, 2);
        // Looked for anywhere in the stream, which leaves room for a sentence about the mistake
        // before the usage.
        QVERIFY2(s.err.contains(uso), qPrintable(s.err));
        QVERIFY2(s.out.isEmpty(), qPrintable(s.out));
        // The usage is announced by the Portuguese word; the English one would mean two languages
        // mixed in one message.
        QVERIFY(!s.err.contains(u"usage"));
    }

    void quieto_data()
    {
        // The @pasta and @base marks stand for paths that quieto fills in, because the output
        // folder is created anew for each row after this table is built.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("arquivo"); // written by the command
        QTest::newRow("backup") << QStringList{"backup", "@pasta", "--database", "@base", "--quiet"}
                                << "tarvo_Backup.bk";
        QTest::newRow("print") << QStringList{"print",      "produtos", "@pasta/lista.pdf",
                                              "--database", "@base",    "--quiet"}
                               << "lista.pdf";
        // Covers the short spelling and an option placed before the report's name.
        QTest::newRow("print -q first")
            << QStringList{"print", "-q", "fornecedores", "@pasta/f.pdf", "--database", "@base"}
            << "f.pdf";
        QTest::newRow("migrate") << QStringList{"migrate", "@base", "@pasta/copia.mdb", "--quiet"}
                                 << "copia.mdb";
    }
    // Nothing at all on either stream (no toolkit warning either), and the work done.
    void quieto()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, arquivo);
        QTemporaryDir pasta;
        // Edits the list in place. The mark is replaced inside the argument, so "@pasta/f.pdf"
        // keeps its "/f.pdf" and an argument without a mark stays as it is.
        for (QString& a : args)
            a.replace(QStringLiteral("@pasta"), pasta.path())
                .replace(QStringLiteral("@base"), base_);
        const Saida s = roda(args);
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QVERIFY2(s.out.isEmpty(), qPrintable(s.out));
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
        // A command that did nothing would also be silent and return 0; the file shows that the
        // work was done.
        QVERIFY(QFile::exists(pasta.filePath(arquivo)));
    }

    // Without --quiet the report is there, still with no toolkit warning; an error is said even
    // with --quiet, in Portuguese, naming the file.
    void semQuieto()
    {
        QTemporaryDir pasta;
        Saida s = roda({"print", "produtos", pasta.filePath("l.pdf"), "--database", base_});
        QCOMPARE(s.codigo, 0);
        QVERIFY2(s.out.startsWith(u"Gravado: "), qPrintable(s.out));
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));

        // The command line is right and the folder is missing, so this is a failure of the work,
        // status 1, and not the usage error's 2.
        s = roda({"print", "produtos", "/nao/existe/l.pdf", "--database", base_, "--quiet"});
        QCOMPARE(s.codigo, 1);
        QVERIFY(s.out.isEmpty());
        QVERIFY2(s.err.contains(u"não foi possível gravar o arquivo /nao/existe/l.pdf"),
                 qPrintable(s.err));

        // Here the input is what is missing. The message starts with the command's name and then
        // names the file.
        s = roda({"decode", "/nao/existe.bk", pasta.filePath("x")});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(
            s.err.startsWith(u"decode: não foi possível descompactar o arquivo /nao/existe.bk"),
            qPrintable(s.err));
    }

    // A percentage on a terminal's standard error; none when it is not one (above).
    void progressoNoTerminal()
    {
        // The script tool runs a command on a pseudo-terminal, which is what makes the program
        // believe someone is watching.
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script (util-linux) is not installed");
        QTemporaryDir pasta;
        // script takes the command as one shell string; the single quotes keep each path together
        // even with spaces in it.
        const QString comando =
            QStringLiteral("'%1' backup '%2' --database '%3'").arg(admin(), pasta.path(), base_);
        // With -q script adds no banner, with -e it returns the command's own exit status, and -c
        // gives the command. The terminal merges the command's two streams, so the percentage
        // arrives in s.out although it was written to standard error.
        const Saida s =
            roda(QStringLiteral("script"),
                 {"-qec", comando, pasta.filePath(QStringLiteral("tty.log"))}, ambiente());
        QCOMPARE(s.codigo, 0);
        QVERIFY2(s.out.contains(u"Compactando: 100%"), qPrintable(s.out));
        QVERIFY2(s.out.contains(u"Backup gravado: "), qPrintable(s.out));
    }

    void restoreComOutros_data()
    {
        QTest::addColumn<QString>("como");     // plain, terminal, --yes
        // Used by the terminal rows alone; the other two leave it empty.
        QTest::addColumn<QString>("resposta"); // typed on the terminal
        QTest::addColumn<bool>("restaura");
        QTest::newRow("no terminal") << "plain"
                                     << "" << false;
        QTest::newRow("terminal, no") << "terminal"
                                      << "n\n"
                                      << false;
        // A bare Enter takes the default of the [s/N] question, which is no.
        QTest::newRow("terminal, nothing typed") << "terminal"
                                                 << "\n"
                                                 << false;
        QTest::newRow("terminal, yes") << "terminal"
                                       << "s\n"
                                       << true;
        QTest::newRow("--yes") << "--yes"
                               << "" << true;
    }
    // A restore into data another workstation has open names that workstation, asks on a
    // terminal, refuses without one unless --yes; a restore that goes on ends that connection.
    void restoreComOutros()
    {
        QFETCH(QString, como);
        QFETCH(QString, resposta);
        QFETCH(bool, restaura);
        if (Servidor_Postgres().isEmpty())
            QSKIP("no PostgreSQL server in this run");
        if (como == u"terminal" &&
            QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script (util-linux) is not installed");
        // Each row gets a database of its own. The Id128 form is 32 hexadecimal digits without
        // braces or hyphens, and the letter in front keeps the name from starting with a digit.
        const QString url = Cria_Base_Postgres(
            QStringLiteral("r_") + QUuid::createUuid().toString(QUuid::Id128), false);
        QTemporaryDir pasta;
        // Taken before the DEPOIS row exists, so that row's presence at the end tells whether the
        // restore ran.
        Saida s = roda({"backup", pasta.path(), "--database", url, "--quiet"});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        // The other workstation, with a change made after the backup.
        auto outra = Database::open(url);
        outra->Executa(QStringLiteral("INSERT INTO categoria (descricao) VALUES ('DEPOIS')"));
        // Noted now, because once the restore has ended this connection it can no longer be asked
        // for its number.
        const int pid = outra->Abre_Consulta(QStringLiteral("SELECT pg_backend_pid() AS p"))
                            .first()
                            .value(u"p")
                            .toInt();
        const QString bk = pasta.filePath(QStringLiteral("tarvo_Backup.bk"));
        if (como == u"terminal") {
            // Driven by hand instead of through roda, since the answer has to be typed while the
            // process is still running.
            QProcess p;
            p.setProcessEnvironment(ambiente());
            p.start(QStringLiteral("script"),
                    {"-qec",
                     QStringLiteral("'%1' restore '%2' --database '%3'").arg(admin(), bk, url),
                     pasta.filePath(QStringLiteral("tty.log"))});
            QVERIFY(p.waitForStarted());
            // Gives the program time to reach its question before the answer is typed.
            QTest::qWait(1500);
            p.write(resposta.toUtf8());
            QVERIFY(p.waitForFinished(60000));
            s = {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), {}};
            QVERIFY2(s.out.contains(u"Restaurar mesmo assim? [s/N]"), qPrintable(s.out));
            // On a terminal the warnings come in the merged stream; copying it lets the checks
            // below serve all three ways.
            s.err = s.out;
        } else {
            QStringList args{"restore", bk, "--database", url};
            if (como == u"--yes")
                args << QStringLiteral("--yes");
            s = roda(args);
        }
        // One: the connection held by outra. The restoring process does not count its own.
        QVERIFY2(s.err.contains(QStringLiteral("1 outra(s) conexão(ões)")), qPrintable(s.err));
        QVERIFY2(s.err.contains(u"tarvo@"), qPrintable(s.err));
        QCOMPARE(s.codigo, restaura ? 0 : 1);
        if (como == u"plain")
            QVERIFY2(s.err.contains(u"use --yes"), qPrintable(s.err));
        // From here on the name hides the function admin(). A new connection is needed because a
        // restore that went on has ended outra's.
        auto admin = Database::open(url);
        // Binds :p in each statement it runs, so the first query below carries "AND :p > 0", which
        // is true for any process number, just to use it.
        const auto contagem = [&](const QString& sql) {
            return admin->Abre_Consulta(sql, {{QStringLiteral("p"), pid}})
                .first()
                .value(u"n")
                .toInt();
        };
        QCOMPARE(contagem(QStringLiteral(
                     "SELECT count(*) AS n FROM categoria WHERE descricao = 'DEPOIS' AND :p > 0")),
                 restaura ? 0 : 1);
        // Ending a server process takes a moment, so the count is repeated until it drops to 0 or
        // the macro's time runs out.
        if (restaura)
            QTRY_COMPARE(contagem(QStringLiteral(
                             "SELECT count(*) AS n FROM pg_stat_activity WHERE pid = :p")),
                         0);
    }

    // locate: the file tested, then rede.ini written; a failed test writes nothing.
    void locateArquivo()
    {
        // Clears any earlier file, so that its absence below can be put down to the failed locate.
        QFile::remove(rede());
        Saida s = roda({"locate", dados_.filePath(QStringLiteral("nao-existe.mdb"))});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(u"rede.ini não foi alterado"), qPrintable(s.err));
        QVERIFY(!QFile::exists(rede()));

        // A file that exists but holds plain text: being there is not enough, it has to open as a
        // database.
        QFile lixo(dados_.filePath(QStringLiteral("lixo.mdb")));
        QVERIFY(lixo.open(QIODevice::WriteOnly));
        lixo.write("isto não é uma base");
        lixo.close();
        s = roda({"locate", lixo.fileName()});
        QCOMPARE(s.codigo, 1);
        QVERIFY(!QFile::exists(rede()));

        s = roda({"locate", base_});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QCOMPARE(caminho(), base_);
        // A plain file has no password, so no password file may appear either.
        QVERIFY(!QFile::exists(home_.filePath(QStringLiteral("pgpass"))));
        QFile::remove(rede());
    }

    // locate on the server: the password goes to the libpq password file (owner only), the URL
    // without it to rede.ini; a wrong password writes nothing.
    void locateServidor()
    {
        const QString nome = QStringLiteral("l_") + QUuid::createUuid().toString(QUuid::Id128);
        QString senha;
        // The address comes back without the password, which is handed over separately in senha;
        // the comparisons with rede.ini below rely on that.
        const QUrl url(Cria_Base_Postgres_Senha(nome, &senha));
        if (url.isEmpty())
            QSKIP("no PostgreSQL server in this run");

        const QString pgpass = home_.filePath(QStringLiteral("pgpass"));
        // A password file already in use for another server, whose line has to survive.
        QFile outra(pgpass);
        QVERIFY(outra.open(QIODevice::WriteOnly));
        outra.write("outro:5432:banco:fulano:segredo\n");
        outra.close();
        // Group reading is switched on because libpq ignores a password file open to others;
        // locate has to narrow it again.
        QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QFile::remove(rede());

        const QString arquivoSenha = home_.filePath(QStringLiteral("senha"));
        // The QFile closes at the end of each call, so the text is on disk before the child
        // process reads it.
        auto grava = [&](const QByteArray& texto) {
            QFile s(arquivoSenha);
            QVERIFY(s.open(QIODevice::WriteOnly));
            s.write(texto + '\n');
        };
        grava("errada");
        Saida s = roda({"locate", url.toString(), "--password-file", arquivoSenha});
        QCOMPARE(s.codigo, 1);
        QVERIFY(!QFile::exists(rede()));

        grava(senha.toLatin1());
        s = roda({"locate", url.toString(), "--password-file", arquivoSenha});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QCOMPARE(caminho(), url.toString());
        QFile ini(rede());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains(senha.toLatin1()));
        // Qt reports the current user's rights next to the owner's. Masking them out leaves the
        // owner's read and write as the only rights allowed.
        QCOMPARE(QFile::permissions(pgpass) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile lido(pgpass);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(lido.readAll());
        QVERIFY2(texto.startsWith(u"outro:5432:banco:fulano:segredo\n"), qPrintable(texto));
        // The libpq line is host:port:database:user:password. The check starts at the port, so the
        // way the host is written does not matter.
        QVERIFY2(
            texto.contains(QStringLiteral(":5432:") + nome + QStringLiteral(":tarvo_pw:") + senha),
            qPrintable(texto));
        lido.close();

        // Again with the URL's own password: the line replaced, not doubled; and the program's
        // own opening finds it without any password given.
        QUrl comSenha = url;
        comSenha.setPassword(senha);
        s = roda({"locate", comSenha.toString()});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QVERIFY(lido.open(QIODevice::ReadOnly));
        // The database name is random, so counting it counts the lines for this database: 2 would
        // mean the second locate had appended.
        QCOMPARE(QString::fromUtf8(lido.readAll()).count(nome), 1);
        QCOMPARE(caminho(), url.toString());
        s = roda({"check", url.toString()});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QFile::remove(rede());
        QFile::remove(pgpass);
    }
};

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
