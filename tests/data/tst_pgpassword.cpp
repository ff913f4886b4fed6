#include "support/TestData.h"

#include "data/Ini.h"
#include "data/OpenBase.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "data/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtTest>

// Where the PostgreSQL password of a workstation may come from: the settings or the libpq
// password file, never the path in rede.ini. The test server's role tarvo_pw requires one.
class TstPgPassword : public QObject {
    Q_OBJECT

    QString senha_;
    QString urlPw_; // a data file owned by tarvo_pw, no password in the URL

private slots:
    void initTestCase()
    {
        const QString server = Servidor_Postgres();
        QFile f(QStringLiteral(TARVO_BINARY_DIR "/pg-test/password"));
        if (server.isEmpty() || !f.open(QIODevice::ReadOnly))
            QSKIP("no PostgreSQL server in this run");
        senha_ = QString::fromLatin1(f.readAll()).trimmed();
        const QString name = QStringLiteral("p_") + QUuid::createUuid().toString(QUuid::Id128);
        QUrl url(Base_Postgres_Vazia(name));
        // CREATE DATABASE and OWNER take no bound names; this one was made just now.
        Database::open(server)->Executa(
            QStringLiteral("ALTER DATABASE %1 OWNER TO tarvo_pw").arg(name));
        url.setUserName(QStringLiteral("tarvo_pw"));
        urlPw_ = url.toString();
        auto base = Database::create(urlPw_, senha_);
        Schema::cria(*base, Codifica_Senha(QStringLiteral("admin"), 1000));
    }

    void origemDaSenha_data()
    {
        QTest::addColumn<QString>("nasConfiguracoes"); // postgresql/password
        QTest::addColumn<bool>("arquivoLibpq");        // a PGPASSFILE with the password
        QTest::addColumn<bool>("senhaNoCaminho");      // the password inside rede.ini's URL
        QTest::addColumn<bool>("abre");
        QTest::newRow("settings") << "@" << false << false << true;
        QTest::newRow("settings others may read") << "@+" << false << false << false;
        QTest::newRow("libpq password file") << "" << true << false << true;
        QTest::newRow("only in rede.ini") << "" << false << true << false;
        QTest::newRow("wrong in settings") << "errada" << false << false << false;
        QTest::newRow("none") << "" << false << false << false;
    }
    void origemDaSenha()
    {
        QFETCH(QString, nasConfiguracoes);
        QFETCH(bool, arquivoLibpq);
        QFETCH(bool, senhaNoCaminho);
        QFETCH(bool, abre);
        QTemporaryDir dir;
        QUrl caminho(urlPw_);
        if (senhaNoCaminho)
            caminho.setPassword(senha_);
        Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), caminho.toString(),
                  dir.filePath(QStringLiteral("rede.ini")));
        Settings settings(dir.filePath(QStringLiteral("tarvo.conf")));
        if (!nasConfiguracoes.isEmpty())
            settings.setValue(QStringLiteral("postgresql/password"),
                              nasConfiguracoes.startsWith(u'@') ? senha_ : nasConfiguracoes);
        // Owner-only, unless the row says others may read it.
        QFile::setPermissions(settings.file(), nasConfiguracoes.endsWith(u'+')
                                                   ? QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther
                                                   : QFile::ReadOwner | QFile::WriteOwner);
        const QString pgpass = dir.filePath(QStringLiteral("pgpass"));
        if (arquivoLibpq) {
            QFile f(pgpass);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("*:*:*:tarvo_pw:%1\n").arg(senha_).toLatin1());
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        qputenv("PGPASSFILE", QFile::encodeName(pgpass)); // an absent file is no password
        try {
            BaseAberta aberta = Abre_Base_Dados(dir.path(), settings);
            QVERIFY(abre);
            QCOMPARE(aberta.report
                         ->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                            {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}})
                         .count(),
                     1);
        } catch (const DbError& e) {
            QVERIFY2(!abre, qPrintable(e.texto()));
            QVERIFY(!e.texto().contains(senha_));
        }
        qunsetenv("PGPASSFILE");
    }
};

QTEST_GUILESS_MAIN(TstPgPassword)
#include "tst_pgpassword.moc"
