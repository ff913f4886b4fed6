#include "AdminRun.h"
#include "BackupTest.h"

#include "maintenance/backup/BackupFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// tarvo-admin backup and restore, as a scheduled job runs them.
class TstBackupAdmin : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        QVERIFY(Grava(home_.filePath(QStringLiteral("tarvo.conf")),
                      "[security]\npbkdf2_iterations=1000\n"));
    }

    // Without --database: the data rede.ini names, not the default file beside the program.
    void usaABaseConfigurada()
    {
        QTemporaryDir dados;
        const QString padrao = Cria_Base_Teste(home_.path());
        const QString loja = Cria_Base_Teste(dados.path(), QStringLiteral("loja.mdb"), true);
        QVERIFY(Grava(home_.filePath(QStringLiteral("rede.ini")),
                      "[Geral]\nCaminho=" + loja.toUtf8() + "\n"));
        const QString conteudo = Conteudo(*Database::open(loja));
        const QString pasta = dados.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);

        const Saida b = Admin(home_.path(), {QStringLiteral("backup"), pasta});
        QVERIFY2(b.codigo == 0, qPrintable(b.err));
        QVERIFY2(b.out.contains(loja), qPrintable(b.out));
        const Rows h =
            Database::open(loja)->Abre_Consulta(QStringLiteral("SELECT * FROM historico_backup"));
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.first().text(u"Usuario"), QStringLiteral("tarvo-admin"));
        QCOMPARE(h.first().text(u"Caminho"), pasta);

        Database::open(loja)->Executa(QStringLiteral("DELETE FROM produtos"));
        const QByteArray antes = Bytes(padrao);
        const Saida r =
            Admin(home_.path(), {QStringLiteral("restore"), BackupFolder::arquivo(pasta)});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(Conteudo(*Database::open(loja)), conteudo);
        QCOMPARE(Bytes(padrao), antes);
        QFile::remove(home_.filePath(QStringLiteral("rede.ini")));
        QFile::remove(padrao);
    }

    void outraBase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }
    void outraBase()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        const QString alvo =
            engine == u"sqlite"
                ? Cria_Base_Teste(dir.path(), QStringLiteral("x.mdb"), true)
                : Cria_Base_Postgres(
                      QStringLiteral("a_") + QUuid::createUuid().toString(QUuid::Id128), true);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        const QString conteudo = Conteudo(*Database::open(alvo));
        const Saida b = Admin(home_.path(), {QStringLiteral("backup"), dir.path(),
                                             QStringLiteral("--database"), alvo});
        QVERIFY2(b.codigo == 0, qPrintable(b.err));
        Altera(*Database::open(alvo), QStringLiteral("DEPOIS"));
        const Saida r =
            Admin(home_.path(), {QStringLiteral("restore"), BackupFolder::arquivo(dir.path()),
                                 QStringLiteral("--database"), alvo});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudo);
    }

    void mantemAsUltimas()
    {
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path());
        const QString pasta = dir.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);
        QStringList conteudos;
        for (int n = 0; n < 5; ++n) {
            Altera(*Database::open(alvo), QStringLiteral("VEZ %1").arg(n));
            conteudos << Conteudo(*Database::open(alvo));
            const Saida b =
                Admin(home_.path(), {QStringLiteral("backup"), pasta, QStringLiteral("--keep"),
                                     QStringLiteral("3"), QStringLiteral("--database"), alvo});
            QVERIFY2(b.codigo == 0, qPrintable(b.err));
        }
        const QStringList datados = BackupFolder::datados(pasta);
        QCOMPARE(datados.size(), 3);
        // The oldest kept is the third backup; the newest is tarvo_Backup.bk's twin.
        QCOMPARE(Bytes(datados.last()), Bytes(BackupFolder::arquivo(pasta)));
        const Saida r = Admin(home_.path(), {QStringLiteral("restore"), datados.first(),
                                             QStringLiteral("--database"), alvo});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudos[2]);
    }

    void recusas_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("codigo");
        QTest::newRow("backup without folder") << QStringList{"backup"} << 2;
        QTest::newRow("keep zero") << QStringList{"backup", "@", "--keep", "0"} << 2;
        QTest::newRow("keep not a number") << QStringList{"backup", "@", "--keep", "x"} << 2;
        QTest::newRow("unknown option") << QStringList{"restore", "@", "--force"} << 2;
        QTest::newRow("restore a missing file") << QStringList{"restore", "@/nada.bk"} << 1;
        QTest::newRow("restore junk") << QStringList{"restore", "@/junk.bk"} << 1;
        QTest::newRow("backup into a missing folder") << QStringList{"backup", "@/nao/ha"} << 1;
    }
    void recusas()
    {
        QFETCH(QStringList, args);
        QFETCH(int, codigo);
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path());
        Grava(dir.filePath(QStringLiteral("junk.bk")), "HE3\rnot really a block");
        for (QString& a : args)
            a.replace(u'@', dir.path());
        const QByteArray antes = Bytes(alvo);
        const Saida s = Admin(home_.path(), args + QStringList{QStringLiteral("--database"), alvo});
        QCOMPARE(s.codigo, codigo);
        QVERIFY(!s.err.isEmpty());
        QCOMPARE(Bytes(alvo), antes);
    }
};

QTEST_GUILESS_MAIN(TstBackupAdmin)
#include "tst_backup_admin.moc"
