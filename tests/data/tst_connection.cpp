#include "Engines.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/OpenBase.h"
#include "data/Settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A PostgreSQL server that drops its connections (a restart, an administrator ending them): the
// statement that meets the closed connection is reported once with the server's message, the
// connections are opened again before the next statement, and a transaction is never carried on
// over a new connection.
class TstConnection : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString alvo_;
    std::unique_ptr<Database> admin_; // the connection that ends the others

    int backend(Database& base)
    {
        return base.Abre_Consulta(QStringLiteral("SELECT pg_backend_pid() AS pid"))
            .first()
            .value(u"pid")
            .toInt();
    }

    // Ends the server processes of those connections and waits until they are gone.
    void derruba(std::initializer_list<Database*> bases)
    {
        for (Database* b : bases) {
            const int pid = backend(*b);
            admin_->Abre_Consulta(QStringLiteral("SELECT pg_terminate_backend(:pid)"),
                                  {{QStringLiteral("pid"), pid}});
            QTRY_VERIFY(admin_
                            ->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM "
                                                           "pg_stat_activity WHERE pid = :pid"),
                                            {{QStringLiteral("pid"), pid}})
                            .first()
                            .value(u"n")
                            .toInt() == 0);
        }
    }

    int materiais(Database& base)
    {
        return base.Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM categoria"))
            .first()
            .value(u"n")
            .toInt();
    }

    void inclui(Database& base, const QString& descricao)
    {
        base.Executa(QStringLiteral("INSERT INTO categoria (descricao) VALUES (:d)"),
                     {{QStringLiteral("d"), descricao}});
    }

private slots:
    void init()
    {
        alvo_ = novoAlvo(QStringLiteral("postgres"), dir_);
        if (alvo_.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        admin_ = Database::open(alvo_);
    }
    void cleanup() { admin_.reset(); }

    // A database administrator sees which program on which workstation holds a connection.
    void nomeDaAplicacao()
    {
        const QString nome = admin_
                                 ->Abre_Consulta(QStringLiteral("SELECT application_name AS a "
                                                                "FROM pg_stat_activity WHERE "
                                                                "pid = pg_backend_pid()"))
                                 .first()
                                 .value(u"a")
                                 .toString();
        QVERIFY2(nome.startsWith(u"tarvo@"), qPrintable(nome));
        QVERIFY2(nome.size() > 6 && QSysInfo::machineHostName().startsWith(nome.mid(6)),
                 qPrintable(nome));
    }

    void reabreDepoisDeUmaQueda()
    {
        auto base = Database::open(alvo_);
        const int antes = materiais(*base);
        derruba({base.get()});
        try {
            materiais(*base);
            QFAIL("the closed connection went unnoticed");
        } catch (const DbError& e) {
            QVERIFY2(!e.mensagem().trimmed().isEmpty(), qPrintable(e.texto()));
            QVERIFY2(e.mensagem().contains(QStringLiteral("terminat")), qPrintable(e.texto()));
        }
        // Reported once: the next statements run on a new connection.
        QCOMPARE(materiais(*base), antes);
        inclui(*base, QStringLiteral("Depois da queda"));
        QCOMPARE(materiais(*admin_), antes + 1);
        // The stored queries, prepared on the old connection, run again too.
        QCOMPARE(base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                        {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}})
                     .count(),
                 1);
        derruba({base.get()});
        QVERIFY_THROWS_EXCEPTION(DbError, base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                                                 {{QStringLiteral("Pusuario"),
                                                                   QStringLiteral("ADMIN")}}));
        QCOMPARE(base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                        {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}})
                     .count(),
                 1);
    }

    void ambasAsConexoes()
    {
        const Settings settings(dir_.filePath(QStringLiteral("tarvo.conf")));
        QFile rede(dir_.filePath(QStringLiteral("rede.ini")));
        QVERIFY(rede.open(QIODevice::WriteOnly));
        rede.write("[Geral]\nCaminho=" + alvo_.toUtf8() + "\n");
        rede.close();
        BaseAberta aberta = Abre_Base_Dados(dir_.path(), settings);
        const int antes = materiais(*aberta.report);
        // A restart ends every connection.
        derruba({aberta.base.get(), aberta.report.get()});
        QVERIFY_THROWS_EXCEPTION(DbError, materiais(*aberta.base));
        // The report connection is opened again before its next statement, without a second
        // error.
        QCOMPARE(materiais(*aberta.report), antes);
        QCOMPARE(materiais(*aberta.base), antes);
    }

    void transacaoNaoContinuaEmOutraConexao()
    {
        auto base = Database::open(alvo_);
        const int antes = materiais(*base);
        {
            Transaction t(*base);
            inclui(*base, QStringLiteral("Primeira"));
            derruba({base.get()});
            QVERIFY_THROWS_EXCEPTION(DbError, inclui(*base, QStringLiteral("Segunda")));
            // Still inside the transaction: nothing runs on a new connection of its own accord.
            QVERIFY_THROWS_EXCEPTION(DbError, inclui(*base, QStringLiteral("Terceira")));
            QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
        }
        QCOMPARE(materiais(*admin_), antes);
        // Once the transaction is over, work goes on.
        {
            Transaction t(*base);
            inclui(*base, QStringLiteral("Quarta"));
            t.commit();
        }
        QCOMPARE(materiais(*admin_), antes + 1);
    }

    // A save (Em_Transacao) that finds its connection gone before its COMMIT was sent runs again
    // whole on a new connection: the clerk sees no error, and the save is kept once. Dropped while
    // the workstation was idle, and dropped in the middle of the save.
    void gravacaoRefeitaDepoisDaQueda_data()
    {
        QTest::addColumn<bool>("noMeio");
        QTest::newRow("between saves") << false;
        QTest::newRow("in the middle of a save") << true;
    }
    void gravacaoRefeitaDepoisDaQueda()
    {
        QFETCH(bool, noMeio);
        auto base = Database::open(alvo_);
        const int antes = materiais(*admin_);
        if (!noMeio)
            derruba({base.get()});
        int vezes = 0;
        Em_Transacao(*base, [&] {
            inclui(*base, QStringLiteral("Primeira"));
            if (noMeio && vezes == 0)
                derruba({base.get()});
            ++vezes;
            inclui(*base, QStringLiteral("Segunda"));
        });
        QCOMPARE(materiais(*admin_), antes + 2);
        QCOMPARE(vezes, noMeio ? 2 : 1);
    }

    // After the server dropped a connection, the driver closes it at the next statement it runs;
    // a statement after that is refused by Qt with no error at all. Code that runs its own
    // statements on the connection (a backup's copy of the tables) must still be told the
    // connection is gone, as a lost connection, never "refused without a reason".
    void fechadaPeloDriver()
    {
        auto base = Database::open(alvo_);
        derruba({base.get()});
        QSqlQuery primeira(base->connection());
        QVERIFY(!primeira.exec(QStringLiteral("SELECT 1")));
        QVERIFY(!base->connection().isOpen());
        QSqlQuery segunda(base->connection());
        QVERIFY(!segunda.exec(QStringLiteral("SELECT 1")));
        const DbError e = base->dialect().error(segunda.lastError());
        QCOMPARE(e.mensagem(), QStringLiteral("Sem conexão com o banco de dados."));
        QVERIFY2(e.numero().startsWith(u"08"), qPrintable(e.texto()));
        // The program's own next statement opens it again.
        QVERIFY(materiais(*base) >= 0);
    }

    void servidorAindaFora()
    {
        // A connection to a server that is not there says why, every time it is tried.
        auto base = Database::open(alvo_);
        derruba({base.get()});
        QVERIFY_THROWS_EXCEPTION(DbError, materiais(*base));
        // The server's own database: this one's connections are ended and refused meanwhile.
        auto servidor = Database::open(Servidor_Postgres());
        const QString nome = QUrl(alvo_).path().mid(1);
        servidor->Executa(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(nome));
        for (int i = 0; i < 2; ++i) {
            try {
                materiais(*base);
                QFAIL("connected to a database that refuses connections");
            } catch (const DbError& e) {
                QVERIFY2(!e.mensagem().trimmed().isEmpty(), qPrintable(e.texto()));
            }
        }
        servidor->Executa(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(nome));
        QVERIFY(materiais(*base) >= 0);
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
