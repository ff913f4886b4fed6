/*
 * Runs the built tarvo-admin as a child process and judges it by its exit code, its two outputs
 * and the base it leaves behind. Plain runs go through admin(); tests that need another
 * TARVO_HOME, a pseudo-terminal, a shorter limit or a kill set up their own QProcess. home_ serves
 * the whole class: initTestCase puts a tarvo.conf there before the first test, and arquivoSenha
 * writes the password files into it. Tests with a _data function run once per row, and those that
 * need a PostgreSQL server are skipped when the run has none.
 */
#include "Engines.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Password.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one run left: exit code, standard output and standard error. A codigo of -1 means that the
// process crashed, a value none of the tests expects.
struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

} // namespace

// tarvo-admin run as a real process, as an installer or administrator runs it.
class TstAdmin : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    // Runs tarvo-admin with home_ as its TARVO_HOME, sends entrada to its standard input and waits
    // up to a minute for the end.
    Saida admin(const QStringList& args, const QByteArray& entrada = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"), args);
        p.write(entrada);
        // Closing the channel gives the child an end of input, so a command that reads more than
        // entrada holds does not wait for it.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Each call overwrites the same senha.txt in home_, so the path is good for one run: a later
    // call changes what the earlier path holds. The file is closed on return, before tarvo-admin
    // opens it.
    QString arquivoSenha(const QByteArray& senha)
    {
        const QString path = home_.filePath(QStringLiteral("senha.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(senha);
        return path;
    }

    // A target where create may write: a new file path, or an empty PostgreSQL database.
    QString alvoVazio(const QString& engine, const QTemporaryDir& dir)
    {
        if (engine == u"sqlite")
            return dir.filePath(QStringLiteral("nova.mdb"));
        // The random part of the name keeps the databases of different tests apart on the one
        // server.
        return Base_Postgres_Vazia(QStringLiteral("a_") +
                                   QUuid::createUuid().toString(QUuid::Id128));
    }

private slots:
    void initTestCase()
    {
        // The file is closed when conf goes out of scope at the end of this function, so the
        // settings are on disk before the first run of tarvo-admin.
        QFile conf(home_.filePath(QStringLiteral("tarvo.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[security]\npbkdf2_iterations=100000\n");
    }

    void criaEConfere_data() { addEngineRows(); }
    // Creates a base on each engine, has check accept it, follows the accounts in the stored data
    // and ends with a second create that must be refused.
    void criaEConfere()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        const QString alvo = alvoVazio(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        // The quote and the space in the password must come through unchanged, while the line
        // break that ends the file's line is no part of it.
        const Saida c = admin({QStringLiteral("create"), alvo,
                               QStringLiteral("--admin-password-file"), arquivoSenha("Ab'c 9\n")});
        QVERIFY2(c.codigo == 0, qPrintable(c.err));
        // The password may appear neither among the results nor among the messages.
        QVERIFY(!c.out.contains(QStringLiteral("Ab'c 9")) &&
                !c.err.contains(QStringLiteral("Ab'c 9")));

        const Saida k = admin({QStringLiteral("check"), alvo});
        QVERIFY2(k.codigo == 0, qPrintable(k.out + k.err));
        QVERIFY(k.out.contains(QStringLiteral("Versão do esquema: 1")));

        auto base = Database::open(alvo);
        const Rows r = base->Consulta_Nomeada(
            QStringLiteral("SP_SENHA"), {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}});
        QCOMPARE(r.first().value(u"Cod_user").toInt(), 1);
        QVERIFY(Senha_Codificada(r.first().value(u"Senha")));
        // The count of 100000 comes from the tarvo.conf of initTestCase, which shows that the
        // program read its settings from TARVO_HOME.
        QVERIFY(r.first().text(u"Senha").contains(QStringLiteral("$100000$")));
        QVERIFY(Confere_Senha(QStringLiteral("Ab'c 9"), r.first().value(u"Senha")));
        // A new account does not take code 1.
        base->Consulta_Nomeada(QStringLiteral("SP_SENHA_INC"),
                               {{QStringLiteral("Pusuario"), QStringLiteral("ANA")}}, Run::Action);
        QCOMPARE(base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                        {{QStringLiteral("Pusuario"), QStringLiteral("ANA")}})
                     .first()
                     .value(u"Cod_user")
                     .toInt(),
                 2);

        // Only SQLite has a file of its own to look at. QFile reports the owner's rights a second
        // time as those of the current user, so this exact set leaves nothing to the group or to
        // others.
        if (engine == u"sqlite")
            QCOMPARE(QFile::permissions(alvo),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        // A second create on the same target changes nothing.
        base.reset();
        const Saida outra = admin({QStringLiteral("create"), alvo,
                                   QStringLiteral("--admin-password-file"), arquivoSenha("outra")});
        QCOMPARE(outra.codigo, 1);
        auto depois = Database::open(alvo);
        // ADMIN and ANA are both still there; a base created anew would hold no ANA.
        QCOMPARE(depois->Abre_Consulta(QStringLiteral("SELECT Cod_User FROM Passwords")).count(),
                 2);
        // ADMIN's first password still opens the account, so the one offered to the second create
        // was not stored.
        QVERIFY(Confere_Senha(
            QStringLiteral("Ab'c 9"),
            Senha_Por_Usuario(*depois, QStringLiteral("ADMIN")).first().value(u"Senha")));
    }

    // Each row damages a sound base with the one statement in estrago and gives in relatado the
    // text that check must report. Six kinds of damage on two engines make twelve rows.
    void confereAcusaConsultaAusente_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("estrago");
        QTest::addColumn<QString>("relatado");
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s missing query", qPrintable(e))
                << e << "DELETE FROM tarvo_consultas WHERE nome = 'SP_MATERIAL_CONSULTA'"
                << "SP_MATERIAL_CONSULTA";
            QTest::addRow("%s parameter missing", qPrintable(e))
                << e
                << "UPDATE tarvo_consultas SET parametros = 'pcod_mat int' WHERE nome = "
                   "'SP_ATUALIZA_SALDO_ESTOQUE_+'"
                << "SP_ATUALIZA_SALDO_ESTOQUE_+";
            // The query still runs after this change; only the name of one result column differs,
            // so check has to compare the names and not merely execute the text.
            QTest::addRow("%s result field renamed", qPrintable(e))
                << e
                << "UPDATE tarvo_consultas SET texto = REPLACE(texto, 'Saldo_Atual,', 'Saldo_Atual "
                   "AS saldo,') "
                   "WHERE nome = 'SP_MATERIAL_CONSULTA'"
                << "campo Saldo_Atual";
            // The statement is well formed but reads a table that does not exist, so the fault
            // shows only when the engine is given the query.
            QTest::addRow("%s query text broken", qPrintable(e))
                << e
                << "UPDATE tarvo_consultas SET texto = 'SELECT x FROM nada' WHERE nome = "
                   "'SP_Select_Func'"
                << "SP_Select_Func";
            QTest::addRow("%s counters row gone", qPrintable(e)) << e << "DELETE FROM contadores"
                                                                 << "contadores";
            // Same parameters and fields, another statement: the balance goes down on a receipt.
            QTest::addRow("%s query text edited", qPrintable(e))
                << e
                << "UPDATE tarvo_consultas SET texto = REPLACE(texto, ') + :pqtd', ') - :pqtd') "
                   "WHERE nome = 'SP_ATUALIZA_SALDO_ESTOQUE_+'"
                << "SP_ATUALIZA_SALDO_ESTOQUE_+: o texto SQL difere";
        }
    }
    // Applies one row's damage to a new base and expects check to fail with a single report that
    // names the damaged part.
    void confereAcusaConsultaAusente()
    {
        QFETCH(QString, engine);
        QFETCH(QString, estrago);
        QFETCH(QString, relatado);
        QTemporaryDir dir;
        const QString alvo = novoAlvo(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        // The connection is a temporary and closes at the end of this statement, so check opens
        // the base with the damage written and no other user.
        Database::open(alvo)->Executa(estrago);
        const Saida k = admin({QStringLiteral("check"), alvo});
        QCOMPARE(k.codigo, 1);
        const QStringList problemas = k.out.split(u'\n').filter(QStringLiteral("PROBLEMA"));
        // Exactly one line: a single damage must not set off further reports about things that are
        // intact.
        QCOMPARE(problemas.size(), 1);
        // PostgreSQL folds unquoted names to lower case, so the spelling of a name may differ
        // between the engines and case is ignored.
        QVERIFY2(problemas.first().contains(relatado, Qt::CaseInsensitive), qPrintable(k.out));
    }

    void demonstracao_data() { addEngineRows(); }
    // Creates a base with --demo and checks that its contents fit together as the screens need
    // them: fixed sizes for the registries, movements present, and no material outside them.
    void demonstracao()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        const QString alvo = alvoVazio(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        const Saida c = admin({QStringLiteral("create"), alvo, QStringLiteral("--demo"),
                               QStringLiteral("--admin-password-file"), arquivoSenha("admin")});
        QVERIFY2(c.codigo == 0, qPrintable(c.err));
        auto base = Database::open(alvo);
        // Fetches the whole table and counts its rows. The name goes into the SQL as it stands, so
        // only fixed table names may be passed.
        auto conta = [&](const char* tabela) {
            return base
                ->Abre_Consulta(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabela)))
                .count();
        };
        QCOMPARE(conta("produtos"), 200);
        QCOMPARE(conta("categoria"), 10);
        QCOMPARE(conta("fornecedor"), 30);
        QCOMPARE(conta("funcionario"), 40);
        // For the movements only their presence is required, so the demo data may change in number
        // without breaking the test.
        QVERIFY(conta("estoque_entrada") > 0);
        QVERIFY(base->Consulta_Nomeada(QStringLiteral("SP_Mov_Em_Aberto")).count() > 0);
        // Every material's category and unit exist in their registries.
        const Rows orfaos = base->Abre_Consulta(QStringLiteral(
            "SELECT COD_MAT FROM produtos WHERE Categoria NOT IN (SELECT descricao FROM categoria) "
            "OR unidade NOT IN (SELECT unidade FROM UNIDADE)"));
        QCOMPARE(orfaos.count(), 0);
        // The supplier screen shows telephones through the mask 9999-9999.
        const QRegularExpression mascara(QStringLiteral("^\\d{4}-\\d{4}$"));
        const Rows fones = base->Abre_Consulta(QStringLiteral("SELECT tel FROM fornecedor"));
        for (int i = 0; i < fones.count(); ++i)
            QVERIFY2(mascara.match(fones.text(i, u"tel")).hasMatch(),
                     qPrintable(fones.text(i, u"tel")));
        // The demo data must also pass the program's own check, which compares the balances with
        // the documents.
        QCOMPARE(admin({QStringLiteral("check"), alvo}).codigo, 0);
    }

    // "@alvo" and "@senha" stand for paths that recusas fills in, as the folder is not known here.
    // In these rows code 2 goes with a wrong command line and code 1 with a well-formed command
    // that is refused.
    void recusas_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("senha"); // written to the password file when args name it
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        const QString f = QStringLiteral("@senha");
        // The line break is stripped, which leaves a password of 0 characters, one below the
        // accepted range of 1 to 10.
        QTest::newRow("empty password")
            << QStringList{"create", "@alvo", "--admin-password-file", f} << QByteArray("\n") << 1
            << "1 a 10";
        // Eleven characters, one more than the accepted range allows.
        QTest::newRow("password too long")
            << QStringList{"create", "@alvo", "--admin-password-file", f}
            << QByteArray("12345678901") << 1 << "1 a 10";
        // The child's standard input is a pipe here, so there is no terminal to ask on and the
        // message has to name the file option.
        QTest::newRow("no terminal, no file")
            << QStringList{"create", "@alvo"} << QByteArray() << 1 << "--admin-password-file";
        QTest::newRow("password on the command line")
            << QStringList{"create", "@alvo", "--password", "x"} << QByteArray() << 2
            << "--password";
        QTest::newRow("no target") << QStringList{"create"} << QByteArray() << 2 << "uso:";
        QTest::newRow("check without a file")
            << QStringList{"check", "@alvo"} << QByteArray() << 1 << "3024";
    }
    void recusas()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, senha);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("x.mdb"));
        // Works on the strings of args in place. The password file is written only for the rows
        // that name it, so the others run without a new one.
        for (QString& a : args) {
            if (a == u"@alvo")
                a = alvo;
            else if (a == u"@senha")
                a = arquivoSenha(senha);
        }
        // Every row offers a password on standard input, yet the row with neither terminal nor
        // file must still fail: piped input is not taken for a typed password.
        const Saida s = admin(args, "senha\nsenha\n");
        QCOMPARE(s.codigo, codigo);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        // No refusal may leave a file at the target, and check must not create the one it fails to
        // find.
        QVERIFY(!QFile::exists(alvo));
    }

    // A balance that differs from its documents fails the check, as a damaged file does.
    void saldoDivergenteFalha()
    {
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"), true);
        // Only the stored balance changes; the documents and the ledger keep their figures, so
        // material 7 is 1 above what both of them give.
        Database::open(alvo)->Executa(
            QStringLiteral("UPDATE produtos SET Saldo_Atual = Saldo_Atual + 1 WHERE COD_MAT = 7"));
        const Saida k = admin({QStringLiteral("check"), alvo});
        QCOMPARE(k.codigo, 1);
        const QStringList problemas = k.out.split(u'\n').filter(QStringLiteral("PROBLEMA"));
        // Against the documents and against the stock ledger.
        QCOMPARE(problemas.size(), 2);
        for (const QString& p : problemas)
            QVERIFY2(p.contains(QStringLiteral("material 7 ")), qPrintable(k.out));
        QVERIFY2(problemas.last().contains(QStringLiteral("o livro de estoque dá")),
                 qPrintable(k.out));
        // A failed check may not print OK anywhere, or a reader could take the base for a good
        // one.
        QVERIFY2(!k.out.contains(QStringLiteral("OK")), qPrintable(k.out));
    }

    // A data file that others may read is worth a warning but is no damage, so check reports it
    // and still succeeds.
    void arquivoAbertoEAviso()
    {
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"), true);
        // Adds the two read rights to those the file already has, so the owner's access stays as
        // it was.
        QFile::setPermissions(alvo, QFile::permissions(alvo) | QFile::ReadGroup | QFile::ReadOther);
        const Saida aberto = admin({QStringLiteral("check"), alvo});
        // A line with AVISO leaves the exit code at 0, unlike the lines with PROBLEMA in the tests
        // above.
        QCOMPARE(aberto.codigo, 0);
        QVERIFY2(aberto.out.contains(QStringLiteral("AVISO: o arquivo pode ser lido por outros")),
                 qPrintable(aberto.out));
    }

    // The first entry is the same in both rows; only the repetition varies, and it decides whether
    // create goes on.
    void senhaPeloTerminal_data()
    {
        QTest::addColumn<QByteArray>("segunda");
        QTest::addColumn<int>("codigo");
        QTest::newRow("typed twice") << QByteArray("t3rminal") << 0;
        QTest::newRow("second differs") << QByteArray("outra") << 1;
    }
    // Plays the user at a terminal: answers both prompts, then checks the exit code, what the
    // screen showed and whether the base came into being.
    void senhaPeloTerminal()
    {
        QFETCH(QByteArray, segunda);
        QFETCH(int, codigo);
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("no script(1) to give tarvo-admin a terminal");
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("tty.mdb"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // script(1) runs it on a pseudo-terminal: what the terminal shows comes back here.
        p.start(QStringLiteral("script"),
                {QStringLiteral("-qec"),
                 QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin create ") + alvo,
                 QStringLiteral("/dev/null")});
        QByteArray tela;
        // Waits until the text has appeared, giving up after ten seconds without new output. tela
        // keeps all that was read, so the check for an echoed password covers the session from its
        // start.
        auto espera = [&](const QByteArray& texto) {
            while (!tela.contains(texto) && p.waitForReadyRead(10000))
                tela += p.readAll();
            return tela.contains(texto);
        };
        QVERIFY(espera("Senha do usu"));
        // Each entry is sent only once its prompt is on the screen. EchoOff flushes pending input
        // with TCSAFLUSH before the prompt, so a line sent earlier would be lost and the program
        // would go on waiting.
        p.write("t3rminal\n");
        QVERIFY(espera("Repita a senha"));
        p.write(segunda + "\n");
        QVERIFY(p.waitForFinished(30000));
        tela += p.readAll();
        // The -e option makes script(1) return the exit code of its command, so this is the code
        // of tarvo-admin.
        QCOMPARE(p.exitCode(), codigo);
        // A pseudo-terminal with echo on would send the typed lines back into tela; neither entry
        // may be there.
        QVERIFY2(!tela.contains("t3rminal") && !tela.contains("outra"), tela.constData());
        // Matching entries must store the password that was typed; differing ones must end before
        // any file is made.
        if (codigo == 0)
            QVERIFY(Confere_Senha(QStringLiteral("t3rminal"),
                                  Senha_Por_Usuario(*Database::open(alvo), QStringLiteral("ADMIN"))
                                      .first()
                                      .value(u"Senha")));
        else
            QVERIFY(!QFile::exists(alvo));
    }

    // The three waits place the kill at different moments of the creation. How far it has come by
    // then depends on the machine, so the test accepts either outcome below.
    void criacaoInterrompida_data()
    {
        QTest::addColumn<int>("espera"); // ms after the first file appears
        QTest::newRow("at once") << 0;
        QTest::newRow("midway") << 150;
        QTest::newRow("later") << 400;
    }
    // Kills create while it is at work and checks that the target is either absent or whole, and
    // that a new create is not hindered by what remains.
    void criacaoInterrompida()
    {
        QFETCH(int, espera);
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("nova.mdb"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"),
                {QStringLiteral("create"), alvo, QStringLiteral("--demo"),
                 QStringLiteral("--admin-password-file"), arquivoSenha("admin")});
        QVERIFY(p.waitForStarted());
        const QDir pasta(dir.path());
        // Polls until the first file shows up in the folder, or until the process has ended by
        // itself. Hidden names count too, as a file whose name starts with a dot would otherwise
        // be missed.
        while (p.state() == QProcess::Running &&
               pasta.entryList(QDir::Files | QDir::Hidden).isEmpty())
            QThread::usleep(200);
        QThread::msleep(ulong(espera));
        // On Unix this sends SIGKILL, which cannot be caught, so tarvo-admin has no chance to tidy
        // up and the folder stays as it was at that moment.
        p.kill();
        p.waitForFinished();
        // Either no target at all, or the whole of it: schema, first rows and the demo data.
        if (QFile::exists(alvo)) {
            QCOMPARE(admin({QStringLiteral("check"), alvo}).codigo, 0);
            // Passing check is not enough, since a base without demo data would pass too. The 200
            // materials show that the demo rows arrived together with the schema.
            QCOMPARE(Database::open(alvo)
                         ->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM produtos"))
                         .first()
                         .value(u"n")
                         .toInt(),
                     200);
        }
        // Nothing left in the way of the next create.
        QFile::remove(alvo);
        // Only the target was removed, so any work file of the killed run is still in the folder,
        // and create must succeed in spite of it.
        const Saida c = admin({QStringLiteral("create"), alvo,
                               QStringLiteral("--admin-password-file"), arquivoSenha("admin")});
        QVERIFY2(c.codigo == 0, qPrintable(c.err));
        QCOMPARE(admin({QStringLiteral("check"), alvo}).codigo, 0);
        QCOMPARE(QFile::permissions(alvo) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    // Runs create and check with a settings file that others may read and that holds too low an
    // iteration count: both commands must warn, carry on and keep the password in it to
    // themselves.
    void configuracoesInseguras()
    {
        // Another installation folder, whose settings others may read and hold weak values.
        QTemporaryDir casa;
        const QString conf = QDir(casa.path()).filePath(QStringLiteral("tarvo.conf"));
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file must be closed before the child reads it. The password in it matters only as a
        // text to search for in the messages.
        f.write("[security]\npbkdf2_iterations=1000\n[postgresql]\npassword=s3gredo\n");
        f.close();
        QVERIFY(QFile::setPermissions(conf, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("nova.mdb"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), casa.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"),
                {QStringLiteral("create"), alvo, QStringLiteral("--admin-password-file"),
                 arquivoSenha("admin")});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Questionable settings lead to warnings only; the base is still created.
        QCOMPARE(p.exitCode(), 0);
        // Two separate warnings are expected: one names the setting, the other tells how to close
        // the file to others.
        QVERIFY2(err.contains(u"pbkdf2_iterations") && err.contains(u"chmod 600"), qPrintable(err));
        QVERIFY(!err.contains(u"s3gredo"));
        // The weak setting was not used for ADMIN's password.
        QVERIFY(Senha_Por_Usuario(*Database::open(alvo), QStringLiteral("ADMIN"))
                    .first()
                    .text(u"Senha")
                    .contains(QStringLiteral("$600000$")));
        // The same QProcess is started again and keeps its environment, so check reads the
        // settings in casa as create did.
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"),
                {QStringLiteral("check"), alvo});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The same two warnings, which check writes to standard output where create used standard
        // error. The new base must add no third one about its own rights.
        QCOMPARE(out.split(u'\n').filter(QStringLiteral("AVISO")).size(), 2);
        QVERIFY2(out.contains(conf), qPrintable(out));
    }

    // Each row names a path that cannot be used and the pieces its message must hold. semDireitos
    // marks the rows that fail only because of missing file rights, which root would not notice.
    void mensagensDizemOQueHa_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("alvo"); // relative to an open test folder
        QTest::addColumn<bool>("semDireitos");
        QTest::addColumn<QStringList>("mensagem");
        QTest::newRow("check, empty file")
            << "check"
            << "vazio.mdb" << false
            << QStringList{"3343", "vazio.mdb", "não é um arquivo de dados do Tarvo"};
        QTest::newRow("check, another program's file")
            << "check"
            << "outro.mdb" << false
            << QStringList{"3343", "outro.mdb", "não é um arquivo de dados do Tarvo"};
        QTest::newRow("check, not a database")
            << "check"
            << "lixo.mdb" << false << QStringList{"lixo.mdb", "não é um arquivo de dados do Tarvo"};
        QTest::newRow("check, unreadable file")
            << "check"
            << "fechado.mdb" << true
            << QStringList{"Não foi possível ler o arquivo", "fechado.mdb", "sem permissão"};
        QTest::newRow("create, missing folder")
            << "create"
            << "falta/nova.mdb" << false
            << QStringList{"Não foi possível criar o arquivo", "falta/nova.mdb", "a pasta",
                           "/falta não existe"};
        QTest::newRow("create, folder without rights")
            << "create"
            << "trancada/nova.mdb" << true
            << QStringList{"Não foi possível criar o arquivo", "trancada/nova.mdb",
                           "sem permissão"};
    }
    // Builds all the odd files for every row; the row then picks one through alvo. The path and
    // the reason must both reach the user, in the program's words.
    void mensagensDizemOQueHa()
    {
        QFETCH(QString, comando);
        QFETCH(QString, alvo);
        QFETCH(bool, semDireitos);
        QFETCH(QStringList, mensagem);
        QTemporaryDir dir;
        QDir pasta(dir.path());
        // QTemporaryDir makes its folder for the owner alone. The added rights let a process under
        // another identity reach the files in it.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) |
                                                      QFile::ReadOther | QFile::ExeOther));
        // Opening for writing creates the file, and the temporary closes it at the end of the
        // statement, which leaves it with 0 bytes.
        QFile(pasta.filePath(QStringLiteral("vazio.mdb"))).open(QIODevice::WriteOnly);
        // A real database, but with a table of its own and none of Tarvo's, so the refusal must
        // come from looking at the schema.
        Database::create(pasta.filePath(QStringLiteral("outro.mdb")))
            ->Executa(QStringLiteral("CREATE TABLE notas (n int)"));
        QFile lixo(pasta.filePath(QStringLiteral("lixo.mdb")));
        QVERIFY(lixo.open(QIODevice::WriteOnly));
        // 4096 bytes of "x" carry no SQLite header, so the engine itself cannot take this file for
        // a database.
        lixo.write(QByteArray(4096, 'x'));
        lixo.close();
        Cria_Base_Teste(dir.path(), QStringLiteral("fechado.mdb"));
        // An empty set of rights closes the file even to its owner, so the row also works for an
        // ordinary user.
        QFile::setPermissions(pasta.filePath(QStringLiteral("fechado.mdb")), QFile::Permissions());
        QVERIFY(pasta.mkdir(QStringLiteral("trancada")));
        // The folder can be entered and listed but not written to, so creating a file in it is
        // what fails.
        QFile::setPermissions(pasta.filePath(QStringLiteral("trancada")),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                  QFile::ExeOther);
        // The password file lies in the test folder and is readable by others, so that create gets
        // past the password and fails on the target.
        const QString senha = pasta.filePath(QStringLiteral("senha"));
        QFile s(senha);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("admin\n");
        s.close();
        QFile::setPermissions(senha, QFile::permissions(senha) | QFile::ReadOther);

        QString programa = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin");
        QStringList args{comando, pasta.filePath(alvo)};
        if (comando == u"create")
            args << QStringLiteral("--admin-password-file") << senha;
        // Root has every right: it runs as nobody in a user namespace instead.
        if (semDireitos && ::geteuid() == 0) {
            // A trial run shows whether user namespaces can be used. Without them the row is
            // skipped, as root would pass over the file rights and the expected refusal would not
            // come.
            QProcess teste;
            teste.start(QStringLiteral("unshare"), {QStringLiteral("-U"), QStringLiteral("true")});
            if (!teste.waitForFinished() || teste.exitCode() != 0)
                QSKIP("root, and no user namespace to run without rights");
            // The two prepends turn the call into "unshare -U tarvo-admin" followed by the
            // command's own arguments.
            args.prepend(programa);
            args.prepend(QStringLiteral("-U"));
            programa = QStringLiteral("unshare");
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(programa, args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        for (const QString& m : mensagem)
            QVERIFY2(err.contains(m), qPrintable(err));
        // The engine's English texts must not reach the user in place of the program's
        // explanation.
        QVERIFY2(!err.contains(u"no such table") && !err.contains(u"unable to open"),
                 qPrintable(err));
    }

    // Every URL parameter libpq takes is used, an unknown one refused by name; both schemes.
    void enderecoPostgres_data()
    {
        QTest::addColumn<QString>("acrescimo"); // appended to the test server's URL
        QTest::addColumn<bool>("postgres");     // written postgres:// instead
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem"); // on standard error
        QTest::newRow("as given") << "" << false << 0 << "";
        QTest::newRow("postgres scheme") << "" << true << 0 << "";
        // The additions begin with "&" because the server's URL already has a query part, which
        // the test verifies before it appends them.
        QTest::newRow("a libpq parameter")
            << "&sslmode=disable&application_name=x" << false << 0 << "";
        // PostgreSQL names its socket file .s.PGSQL. followed by the port, so finding port 1 in
        // the message proves that the parameter was used.
        QTest::newRow("a port where no server is") << "&port=1" << false << 1 << ".s.PGSQL.1";
        QTest::newRow("an unknown parameter") << "&porta=5432" << false << 1 << "porta";
        QTest::newRow("a password in the query") << "&password=x" << false << 1 << "?password=";
    }
    void enderecoPostgres()
    {
        QFETCH(QString, acrescimo);
        QFETCH(bool, postgres);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        QString alvo =
            Cria_Base_Postgres(QStringLiteral("u_") + QUuid::createUuid().toString(QUuid::Id128));
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        QVERIFY(alvo.contains(u'?'));
        alvo += acrescimo;
        if (postgres)
            alvo.replace(QStringLiteral("postgresql://"), QStringLiteral("postgres://"));
        const Saida k = admin({QStringLiteral("check"), alvo});
        // Both outputs go into the failure text, as check writes its findings to one and its
        // errors to the other.
        QVERIFY2(k.codigo == codigo, qPrintable(k.out + k.err));
        QVERIFY2(k.err.contains(mensagem), qPrintable(k.err));
    }

    // Paths that are not regular files are named for what they are, and never block.
    void caminhosQueNaoSaoArquivos_data()
    {
        // In args "@fifo" stands for the named pipe and a plain "@" for the test folder; both are
        // filled in by the test.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("check a fifo") << QStringList{"check", "@fifo"} << "não é um arquivo comum";
        QTest::newRow("check a device")
            << QStringList{"check", "/dev/zero"} << "não é um arquivo comum";
        QTest::newRow("check a folder") << QStringList{"check", "@"} << "é uma pasta";
        QTest::newRow("backup of a fifo")
            << QStringList{"backup", "@", "--database", "@fifo"} << "não é um arquivo comum";
        // /dev/zero gives bytes without end and without a line break. PasswordPrompt::fromFile
        // stops after 1025 of them and refuses the file, so create ends before it makes the
        // target.
        QTest::newRow("a password file without end")
            << QStringList{"create", "@/nova.mdb", "--admin-password-file", "/dev/zero"} << "senha";
    }
    void caminhosQueNaoSaoArquivos()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        // Opening a pipe for reading blocks until someone opens it for writing, and nobody does
        // here. A command that opened it without looking at its type first would hang.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // "@fifo" has to be replaced first: with "@" first, it would turn into the folder's path
        // with "fifo" stuck to its end.
        for (QString& a : args)
            a.replace(QStringLiteral("@fifo"), fifo).replace(u'@', dir.path());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"), args);
        // The time limit turns a command that hangs into a failed test. The child is killed before
        // the failure is reported, so it is not left running.
        const bool terminou = p.waitForFinished(20000);
        if (!terminou)
            p.kill();
        QVERIFY2(terminou, "tarvo-admin did not end");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(mensagem), qPrintable(err));
        // Matters for the create row: a password file that is refused must leave no base behind.
        // The other rows name no such target.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nova.mdb"))));
    }

    // Compares the whole file byte by byte around a refused create, which also catches changes
    // that a look at the accounts would miss.
    void naoSobrescreve()
    {
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path());
        // The lambda closes its handle before create runs, so the test holds no open file on the
        // target meanwhile.
        const QByteArray antes = [&] {
            QFile f(alvo);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const Saida s = admin({QStringLiteral("create"), alvo,
                               QStringLiteral("--admin-password-file"), arquivoSenha("nova")});
        QCOMPARE(s.codigo, 1);
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);
    }
};

// Builds a QCoreApplication and no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
