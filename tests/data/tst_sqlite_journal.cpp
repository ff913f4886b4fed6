// The rollback journal written in blocks: a transaction that wrote part of the data file (the
// cache spilled) and then ended without committing, rolled back or with its process killed,
// leaves the file exactly as it was, whatever the sync setting.
#include "data/SqliteJournal.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Linhas = 2000;

void Executa(sqlite3* db, const QByteArray& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const QByteArray texto(erro ? erro : "?");
        sqlite3_free(erro);
        qFatal("%s: %s", sql.constData(), texto.constData());
    }
}

sqlite3* Abre(const QString& arquivo)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(arquivo.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(arquivo));
    return db;
}

// Every row's bytes, in order: what the table holds.
QByteArray Conteudo(sqlite3* db)
{
    QByteArray out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM t ORDER BY id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.append(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                   sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    return out;
}

QString Integridade(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

QByteArray Bytes(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rewrites every row with a cache of ten pages, so the data file is written long before the end.
void Reescreve(sqlite3* db, const QByteArray& sincronia)
{
    Executa(db, "PRAGMA synchronous = " + sincronia +
                    "; PRAGMA cache_size = 10; BEGIN; "
                    "UPDATE t SET v = randomblob(length(v))");
}

} // namespace

class TstSqliteJournal : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString arquivo_;

private slots:
    void initTestCase() { Instala_Diario_Em_Blocos(); }

    void init()
    {
        arquivo_ = dir_.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()));
        sqlite3* db = Abre(arquivo_);
        Executa(db, QByteArray("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < ") +
                        QByteArray::number(Linhas) +
                        ") INSERT INTO t SELECT i, randomblob(1500) FROM n");
        sqlite3_close(db);
    }

    void desfeitoComoEstava_data()
    {
        QTest::addColumn<QByteArray>("sincronia");
        QTest::addColumn<bool>("morto"); // the process killed, or the transaction rolled back
        for (const char* s : {"OFF", "NORMAL", "FULL"}) {
            QTest::addRow("%s-killed", s) << QByteArray(s) << true;
            QTest::addRow("%s-rolled-back", s) << QByteArray(s) << false;
        }
    }
    void desfeitoComoEstava()
    {
        QFETCH(QByteArray, sincronia);
        QFETCH(bool, morto);
        sqlite3* db = Abre(arquivo_);
        const QByteArray antes = Conteudo(db);
        sqlite3_close(db);
        QCOMPARE(antes.size(), Linhas * 1500);
        const QByteArray arquivoAntes = Bytes(arquivo_);
        if (morto) {
            const pid_t filho = fork();
            if (filho == 0) {
                sqlite3* d = nullptr;
                if (sqlite3_open(arquivo_.toUtf8().constData(), &d) != SQLITE_OK)
                    _exit(2);
                char* erro = nullptr;
                if (sqlite3_exec(d,
                                 ("PRAGMA synchronous = " + sincronia +
                                  "; PRAGMA cache_size = 10; BEGIN; UPDATE t SET v = "
                                  "randomblob(length(v))")
                                     .constData(),
                                 nullptr, nullptr, &erro) != SQLITE_OK)
                    _exit(3);
                kill(getpid(), SIGKILL);
                _exit(4);
            }
            int estado = 0;
            QCOMPARE(waitpid(filho, &estado, 0), filho);
            QVERIFY2(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL,
                     qPrintable(QString::number(estado)));
            // The data file was written in the middle of the transaction: the journal matters.
            QVERIFY(Bytes(arquivo_) != arquivoAntes);
            db = Abre(arquivo_);
        } else {
            db = Abre(arquivo_);
            Reescreve(db, sincronia);
            QVERIFY(Bytes(arquivo_) != arquivoAntes);
            Executa(db, "ROLLBACK");
        }
        QCOMPARE(Integridade(db), QStringLiteral("ok"));
        QVERIFY(Conteudo(db) == antes);
        sqlite3_close(db);
        QVERIFY(!QFile::exists(arquivo_ + QStringLiteral("-journal")));
    }

    // A committed transaction is all there, read by another connection while the writer's is still
    // open (a journal kept between transactions must not look unfinished to it).
    void gravadoInteiro_data()
    {
        QTest::addColumn<QByteArray>("diario");
        QTest::addColumn<QByteArray>("sincronia");
        for (const char* d : {"DELETE", "PERSIST", "TRUNCATE"})
            for (const char* s : {"OFF", "NORMAL", "FULL"})
                QTest::addRow("%s-%s", d, s) << QByteArray(d) << QByteArray(s);
    }
    void gravadoInteiro()
    {
        QFETCH(QByteArray, diario);
        QFETCH(QByteArray, sincronia);
        sqlite3* db = Abre(arquivo_);
        Executa(db, "PRAGMA journal_mode = " + diario);
        Reescreve(db, sincronia);
        const QByteArray novo = Conteudo(db);
        Executa(db, "COMMIT");
        sqlite3* outro = Abre(arquivo_);
        QCOMPARE(Integridade(outro), QStringLiteral("ok"));
        QVERIFY(Conteudo(outro) == novo);
        sqlite3_close(outro);
        sqlite3_close(db);
    }
};

QTEST_GUILESS_MAIN(TstSqliteJournal)
#include "tst_sqlite_journal.moc"
