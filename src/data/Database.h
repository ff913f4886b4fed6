#pragma once

#include "data/DbError.h"
#include "data/Engine.h"
#include "data/NamedParams.h"
#include "data/Rows.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class Dialect;
class QSqlError;
class Catalogue;
struct StoredQuery;
struct StoredParam;

// Parameter name and value. Values are usually the trimmed texts shown on screen;
// Consulta_Nomeada converts them to the type the stored query declares.
using Params = std::vector<std::pair<QString, QVariant>>;

enum class Run {
    Snapshot,          // read-only rows
    Dynaset,           // "updatable" rows; read the same way
    Action,            // executed, nothing returned
    ActionFailOnError, // executed; a row that cannot be changed is an error
};

// One connection to the data: a SQLite file or a PostgreSQL database.
class Database {
public:
    // target: a file path, or a postgresql:// URL. The file must exist and be a
    // data file (it is never created here). Throws DbError.
    static std::unique_ptr<Database> open(const QString& target, const QString& pgPassword = {});
    // Creates an empty database connection for tarvo-admin create: a new SQLite
    // file (owner-only permissions) or an existing, empty PostgreSQL database.
    static std::unique_ptr<Database> create(const QString& target, const QString& pgPassword = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const;
    const QString& target() const { return target_; }
    QSqlDatabase connection() const;
    const Dialect& dialect() const { return *dialect_; }

    // A stored query of the catalogue by name (case-insensitive); parameters matched
    // by name without regard to case; unset ones are NULL. Throws DbError, also for a
    // missing stored query and for a text that does not convert to its declared type.
    Rows Consulta_Nomeada(const QString& nome, const Params& params = {}, Run run = Run::Snapshot);
    // One of the program's own SQL texts, read-only; values are bound, never pasted.
    Rows Abre_Consulta(const QString& sql, const Params& binds = {});
    // Executes one of the program's own SQL statements (binds as above).
    void Executa(const QString& sql, const Params& binds = {});

    // A stored row query as the engine runs it, its parameters converted and given in marker
    // order: for a caller that streams the rows itself (the reports). Checked and converted as
    // by Consulta_Nomeada. Throws DbError.
    struct BoundQuery {
        QString sql;
        std::vector<QVariant> values;
    };
    BoundQuery boundQuery(const QString& nome, const Params& params = {},
                          NamedParams::Markers markers = NamedParams::Markers::Positional);
    // One of the program's own SQL texts bound as Abre_Consulta binds it, for a caller that
    // streams the rows itself.
    BoundQuery boundSql(const QString& sql, const Params& binds = {}) const;

    bool hasStoredQuery(const QString& nome);
    // The names of the fields a row query returns (it is run for no rows). Throws DbError.
    QStringList resultFields(const StoredQuery& query);
    Catalogue& catalogue();

    // Transactions nest: only the outermost begin/commit reach the engine. A snapshot only
    // reads, all its statements seeing the data of one moment.
    void begin(bool snapshot = false);
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    // Work for once the outermost transaction has committed (dropped if it rolls back); outside a
    // transaction it runs at once. What it throws after a commit is dropped.
    void afterCommit(std::function<void()> work);
    // The engine ended the transaction for a deadlock or a serialization failure, or could not get
    // a lock in time (see Dialect::mayRetry); or the connection was gone before the transaction's
    // COMMIT was sent, so that nothing of it was kept (a lost answer to COMMIT is never retried).
    bool mayRetry(const DbError& e) const;
    // Before running a retried transaction again: a short wait, longer each time, with some chance
    // in it so that two workstations that met do not meet again; long enough for a restarting
    // server when the connection was lost.
    void pauseBeforeRetry(int attempt) const;

    // Connections to the same data that a restarted server drops together: once one finds its
    // connection closed, the other opens its own again before its next statement as well.
    void shareReconnection(Database& other);

    // Forgets the catalogue read so far (after tarvo-admin has written it).
    void reloadCatalogue();
    const QString& connectionName() const { return connectionName_; }

    // Who the stock ledger names for this connection's changes (the session's Cod_user, empty
    // without a login) and the clock it reads (the system's unless set).
    void Define_Autor(const QString& codUser) { autor_ = codUser; }
    const QString& autor() const { return autor_; }
    void Define_Relogio(std::function<QDateTime()> agora) { relogio_ = std::move(agora); }
    QDateTime agora() const { return relogio_ ? relogio_() : QDateTime::currentDateTime(); }
    // An unconnected object for that engine; used by open and create.
    static std::unique_ptr<Database> make(const QString& target, Engine engine);

private:
    // Streams its rows a block at a time through the same reconnection and error rules.
    friend class RowStream;
    Database(QString target, QString connectionName);
    // Opens the connection: the target checked (or a new file made), the engine's set-up, a
    // first read.
    void connect(bool creating);
    // Before every statement: a connection found closed is opened again, outside a transaction.
    void ensureOpen();
    // The error of a failed statement; a connection the failure closed is noted.
    DbError failure(const QSqlError& e);
    void noteLost();
    static DbError transactionLost();
    Rows run(const QString& sql, const std::vector<QVariant>& values, bool returnsRows);
    Rows runOwn(const QString& sql, const Params& binds, bool returnsRows);
    // The stored query of that name, every given parameter one it declares. Throws DbError.
    const StoredQuery& storedQuery(const QString& nome, const Params& params);
    // A parameter's value as the engine binds it: converted to its declared type; unset, NULL.
    QVariant bound(const StoredParam& param, const Params& params) const;
    struct Prepared; // a stored query prepared once per connection
    Prepared& prepared(const StoredQuery& query);
    std::map<QString, std::unique_ptr<Prepared>> prepared_;
    QString target_;
    QString password_; // PostgreSQL's, from the settings; kept to connect again
    QString connectionName_;
    std::unique_ptr<Dialect> dialect_;
    std::unique_ptr<Catalogue> catalogue_;
    int depth_ = 0;
    bool failed_ = false;
    struct Drops {
        int count = 0;
    };
    std::shared_ptr<Drops> drops_ = std::make_shared<Drops>();
    int dropsSeen_ = 0;
    QString autor_;
    std::function<QDateTime()> relogio_;
    bool lost_ = false;            // this connection was found dropped and is not open again yet
    bool committing_ = false;      // COMMIT sent, its answer not read yet
    bool lostUncommitted_ = false; // the last failure: the connection gone, nothing committed
    std::vector<std::function<void()>> afterCommit_;
};

// One transaction around every save: committed once, rolled back when it goes out of
// scope uncommitted (an exception on the way). The only way into the engine's transactions.
class Transaction {
public:
    enum Kind { Write, Snapshot };
    explicit Transaction(Database& db, Kind kind = Write) : db_(db) { db_.begin(kind == Snapshot); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// Runs work inside one transaction, committed when it returns (work returning bool commits only
// when it returns true). Outermost only: a transaction the engine ended for a deadlock, a
// serialization failure or a lock it could not get is rolled back and work runs again whole, up to
// Tentativas_Transacao times; the error goes on only when they are spent. Work must therefore
// change nothing outside the database before it returns. Inside another transaction work runs once
// and the outer one retries. Returns what work returns.
//     return Em_Transacao(base, [&] { ...; return feito; });
constexpr int Tentativas_Transacao = 5;
template <class F> std::invoke_result_t<F&> Em_Transacao(Database& base, F&& work)
{
    using R = std::invoke_result_t<F&>;
    for (int tentativa = 1;; ++tentativa) {
        const bool externa = !base.inTransaction();
        try {
            Transaction t(base);
            if constexpr (std::is_void_v<R>) {
                work();
                t.commit();
                return;
            } else if constexpr (std::is_same_v<R, bool>) {
                const bool ok = work();
                if (ok)
                    t.commit();
                return ok;
            } else {
                R r = work();
                t.commit();
                return r;
            }
        } catch (const DbError& e) {
            if (!externa || tentativa >= Tentativas_Transacao || !base.mayRetry(e))
                throw;
        }
        base.pauseBeforeRetry(tentativa);
    }
}
