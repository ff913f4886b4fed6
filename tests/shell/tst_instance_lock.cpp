/*
 * Checks where the single-instance lock file is placed and that a second start from the same
 * program folder is turned away. The location depends on environment variables, so the tests
 * redirect them to temporary folders before asking for the path. The original values are saved
 * once at the start and put back after every test, because the environment belongs to the whole
 * process. The last test goes through Startup itself, with two contexts that share one folder.
 */
#include "shell/Startup.h"
#include "support/FakeServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The single-instance lock lives where only its user can write: another local user cannot take
// it first and so keep the program from starting.
class TestInstanceLock : public QObject {
    Q_OBJECT

    QByteArray runtime_;
    // A null array means that the variable was not set at all, which differs from set but empty.
    // cleanup() relies on this to choose between unsetting and restoring.
    QByteArray tmpdir_;
    QByteArray home_;

    static void confere_pasta_propria(const QString& arquivo)
    {
        // The folder holding the lock is checked, not the file, because the right to create or
        // replace names belongs to the folder.
        const QFileInfo pasta(QFileInfo(arquivo).absolutePath());
        QVERIFY2(pasta.isDir(), qPrintable(pasta.filePath()));
        QCOMPARE(pasta.ownerId(), ::getuid());
        // The mask keeps the group and other bits, and none may be set: mode 0700 passes, 0750
        // fails.
        QCOMPARE(pasta.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

private slots:
    void initTestCase()
    {
        runtime_ = qgetenv("XDG_RUNTIME_DIR");
        tmpdir_ = qgetenv("TMPDIR");
        home_ = qgetenv("HOME");
    }
    void cleanup()
    {
        runtime_.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime_);
        tmpdir_.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir_);
        qputenv("HOME", home_);
    }

    void noRuntimeDoUsuario()
    {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const QString arquivo = Startup::Arquivo_Trava(QStringLiteral("/opt/tarvo"));
        QCOMPARE(QFileInfo(arquivo).absolutePath(), runtime.path());
        QVERIFY(!arquivo.startsWith(QDir::tempPath() + QStringLiteral("/tarvo-")));
    }

    void semRuntimeUmaPastaPropria_data()
    {
        QTest::addColumn<bool>("ocupada"); // the fallback name is already taken by a plain file
        QTest::newRow("fallback folder free") << false;
        QTest::newRow("fallback name taken") << true;
    }
    void semRuntimeUmaPastaPropria()
    {
        QFETCH(bool, ocupada);
        // A shared temporary folder, where anyone may create names first.
        QTemporaryDir tmp;
        QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFile::WriteOther |
                                              QFile::ReadOther | QFile::ExeOther);
        QTemporaryDir home;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
        // HOME points to an empty folder too, so a fallback below it leaves the user's real home
        // untouched.
        qputenv("HOME", home.path().toUtf8());
        if (ocupada) {
            const QStringList nomes{QStringLiteral("runtime-%1").arg(qEnvironmentVariable("USER")),
                                    QStringLiteral("runtime-root")};
            // Plain files occupy both names, so no folder can be created under either. The files
            // stay after f is closed at the end of each pass.
            for (const QString& nome : nomes) {
                QFile f(QDir(tmp.path()).filePath(nome));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        const QString arquivo = Startup::Arquivo_Trava(QStringLiteral("/opt/tarvo"));
        QVERIFY(!arquivo.isEmpty());
        QVERIFY2(QFileInfo(arquivo).absolutePath() != tmp.path(), qPrintable(arquivo));
        confere_pasta_propria(arquivo);
        // A usable path is not enough: the lock must really be obtainable there. A timeout of 0
        // makes tryLock answer at once.
        QLockFile trava(arquivo);
        QVERIFY(trava.tryLock(0));
    }

    void segundaInstanciaNaMesmaPasta()
    {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        TestContext primeiro;
        primeiro.withDatabase();
        Startup inicio(primeiro.ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        TestContext outro;
        // The second context takes the folder of the first, which makes it the same installation.
        // inicio is still in scope, so the first instance is running when the second one starts.
        outro.ctx.Pasta_Programa = primeiro.folder;
        Startup segundo(outro.ctx);
        QCOMPARE(segundo.Inicia(), Startup::Resultado::Outra_Instancia);
        // The refusal is reported through the return value alone, without a message box.
        QVERIFY(outro.messages.boxes.empty());
    }
};

QTEST_MAIN(TestInstanceLock)
#include "tst_instance_lock.moc"
