/*
 * Runs stored queries and the program's own SQL over one connection, with nested transactions and
 * recovery from a dropped connection. Named parameters are rewritten for the engine and bound by
 * position, and results are copied into Rows. Driver errors go through failure, which notes a
 * loss; ensureOpen then reopens the connection before the next statement, or refuses if a
 * transaction was under way. depth_ counts nested transactions, of which only the outermost
 * reaches the server, and lostUncommitted_ tells mayRetry that the lost work was certainly not
 * kept.
 */
#include "data/Database.h"

#include "data/Catalogue.h"
#include "data/Dialect.h"
#include "data/NamedParams.h"
#include "data/ParamConversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <random>
#include <thread>

namespace {

// Returns null when the name was not given, which the callers turn into a NULL value. With names
// that differ only in case, the first wins.
const QVariant* given(const Params& params, QStringView name)
{
    for (const auto& [k, v] : params)
        if (QStringView(k).compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// Only dates and booleans are given a type; other values are bound with none.
std::optional<ParamType> typeOfValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return ParamType::Date;
    if (v.typeId() == QMetaType::Bool)
        return ParamType::Flag;
    return std::nullopt;
}

} // namespace

Database::Database(QString target, QString connectionName)
    : target_(std::move(target)), connectionName_(std::move(connectionName))
{
}

// A stored query ready to run again; names[i] is the parameter whose value is bound at position i.
struct Database::Prepared {
    QString sql;
    QStringList names;
    std::unique_ptr<QSqlQuery> query;
};

Database::~Database()
{
    // The queries use the connection, so they go before it is closed. The block below ends the
    // local QSqlDatabase handle before removeDatabase, which expects no handle or query still in
    // use.
    prepared_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) {
            if (depth_ > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<Database> Database::open(const QString& target, const QString& pgPassword)
{
    std::unique_ptr<Database> base = make(target, engineOf(target));
    // Set before connect, which hands it to the driver; the same holds in create.
    base->password_ = pgPassword;
    base->connect(false);
    return base;
}

std::unique_ptr<Database> Database::create(const QString& target, const QString& pgPassword)
{
    std::unique_ptr<Database> base = make(target, engineOf(target));
    base->password_ = pgPassword;
    base->connect(true);
    return base;
}

std::unique_ptr<Database> Database::make(const QString& target, Engine engine)
{
    // Qt keeps connections by name for the whole process, and adding a name twice replaces the
    // first, so each Database gets a unique one.
    const QString name =
        QStringLiteral("tarvo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<Database> db(new Database(target, name));
    db->dialect_ = std::make_unique<Dialect>(engine);
    return db;
}

void Database::connect(bool creating)
{
    dialect_->prepareTarget(target_, creating);
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect_->driverName(), connectionName_);
    dialect_->configure(db, target_, password_);
    if (!db.open()) {
        const DbError e = dialect_->error(db.lastError(), target_);
        // Only PostgreSQL errors are reworded. Its target is a URL, and the password is left out
        // when it is put in the message.
        if (engine() != Engine::PostgreSQL)
            throw e;
        // libpq's own text, inside a sentence that names the database.
        throw DbError(
            e.numero(),
            QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                .arg(QUrl(target_).toString(QUrl::RemovePassword), e.mensagem().trimmed()));
    }
    dialect_->prepare(db);
    if (creating)
        dialect_->requireEmpty(db);
}

Engine Database::engine() const
{
    return dialect_->engine();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(connectionName_, false);
}

// Read on first use and kept until reloadCatalogue. If the read throws, catalogue_ stays empty and
// the next call tries again.
Catalogue& Database::catalogue()
{
    if (!catalogue_) {
        ensureOpen();
        catalogue_ = std::make_unique<Catalogue>(Catalogue::read(connection()));
    }
    return *catalogue_;
}

void Database::reloadCatalogue()
{
    // Prepared queries are found by name alone, so those made from the old text must go too.
    // References to stored queries obtained earlier are no longer valid after this.
    prepared_.clear();
    catalogue_.reset();
}

bool Database::hasStoredQuery(const QString& nome)
{
    return catalogue().find(nome) != nullptr;
}

namespace {

Rows readRows(QSqlQuery& q, const Dialect& dialect)
{
    const QSqlRecord record = q.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    // Types are taken from the record once, so readValue converts each value by its column's type
    // rather than by what the row happens to hold.
    std::vector<QMetaType> types;
    for (int i = 0; i < record.count(); ++i)
        types.push_back(record.field(i).metaType());
    std::vector<QVariantList> data;
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << dialect.readValue(q.value(i), types[size_t(i)]);
        data.push_back(std::move(row));
    }
    // next() returns false both at the end and on failure; without this test a result cut short
    // would pass as complete.
    if (q.lastError().isValid())
        throw dialect.error(q.lastError());
    return Rows(std::move(fields), std::move(data));
}

} // namespace

Rows Database::run(const QString& sql, const std::vector<QVariant>& values, bool returnsRows)
{
    ensureOpen();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // Without values the text runs as it is: PostgreSQL cannot prepare DDL.
    if (values.empty()) {
        if (!q.exec(sql))
            throw failure(q.lastError());
    } else {
        if (!q.prepare(sql))
            throw failure(q.lastError());
        for (int i = 0; i < int(values.size()); ++i)
            q.bindValue(i, values[size_t(i)]);
        if (!q.exec())
            throw failure(q.lastError());
    }
    // A statement that yields no result set gives empty Rows even when rows were asked for.
    if (!returnsRows || !q.isSelect())
        return {};
    return readRows(q, *dialect_);
}

// Finds the query by lower-case name or prepares it on first use. The reference lasts until
// prepared_ is cleared, by ensureOpen on reopening or by reloadCatalogue.
Database::Prepared& Database::prepared(const StoredQuery& query)
{
    const QString key = query.name.toLower();
    auto it = prepared_.find(key);
    if (it != prepared_.end())
        return *it->second;
    auto p = std::make_unique<Prepared>();
    const NamedParams::Rewritten r = NamedParams::rewrite(
        query.sql, *dialect_, [&](const QString& name) -> std::optional<ParamType> {
            if (const StoredParam* sp = query.param(name))
                return sp->type;
            return std::nullopt;
        });
    // Tested before preparing, so an undeclared name is reported with the query's name rather than
    // as a driver error.
    for (const QString& name : r.names)
        if (!query.param(name))
            throw DbError(
                QStringLiteral("3061"),
                QStringLiteral("Parâmetro não declarado na consulta %1: %2").arg(query.name, name));
    p->sql = r.sql;
    p->names = r.names;
    p->query = std::make_unique<QSqlQuery>(connection());
    p->query->setForwardOnly(true);
    p->query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // A query without parameters runs unprepared (PostgreSQL prepares no DDL); others
    // are prepared once and run again with new values.
    if (!p->names.isEmpty() && !p->query->prepare(p->sql))
        throw failure(p->query->lastError());
    // Kept only once preparing has succeeded, so a failed query is prepared anew next time.
    return *prepared_.emplace(key, std::move(p)).first->second;
}

// A given parameter that the query does not declare is an error, so a misspelt name is not
// silently ignored. A declared one that is not given is allowed and bound as NULL. The reference
// belongs to the catalogue.
const StoredQuery& Database::storedQuery(const QString& nome, const Params& params)
{
    const StoredQuery* query = catalogue().find(nome);
    if (!query)
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Item não encontrado nesta coleção (consulta %1).").arg(nome));
    for (const auto& [k, v] : params) {
        if (!query->param(k))
            throw DbError(QStringLiteral("3265"),
                          QStringLiteral("Item não encontrado nesta coleção (parâmetro %1 de %2).")
                              .arg(k, query->name));
    }
    return *query;
}

// A given value is converted to the declared type first; a missing one goes to the dialect as a
// null of that type.
QVariant Database::bound(const StoredParam& param, const Params& params) const
{
    const QVariant* v = given(params, param.name);
    return dialect_->bindValue(
        v ? ParamConversion::convert(param.name, *v, param.type) : QVariant(), param.type);
}

// Does the checks and conversions of Consulta_Nomeada but neither runs nor keeps the query; the
// caller gets the text, with the markers it asked for, and the values in marker order.
Database::BoundQuery Database::boundQuery(const QString& nome, const Params& params,
                                          NamedParams::Markers markers)
{
    const StoredQuery& query = storedQuery(nome, params);
    const NamedParams::Rewritten r = NamedParams::rewrite(
        query.sql, *dialect_,
        [&](const QString& name) -> std::optional<ParamType> {
            if (const StoredParam* sp = query.param(name))
                return sp->type;
            return std::nullopt;
        },
        markers);
    BoundQuery out{r.sql, {}};
    for (const QString& name : r.names) {
        const StoredParam* sp = query.param(name);
        if (!sp)
            throw DbError(
                QStringLiteral("3061"),
                QStringLiteral("Parâmetro não declarado na consulta %1: %2").arg(query.name, name));
        out.values.push_back(bound(*sp, params));
    }
    return out;
}

Rows Database::Consulta_Nomeada(const QString& nome, const Params& params, Run run)
{
    const StoredQuery* query = &storedQuery(nome, params);
    // Must come before prepared: reopening clears prepared_, which would destroy the entry that p
    // refers to.
    ensureOpen();
    Prepared& p = prepared(*query);
    QSqlQuery& q = *p.query;
    bool ok = false;
    if (p.names.isEmpty()) {
        ok = q.exec(p.sql);
    } else {
        for (int i = 0; i < p.names.size(); ++i)
            q.bindValue(i, bound(*query->param(p.names[i]), params));
        ok = q.exec();
    }
    if (!ok) {
        // Built before finish, which clears the query's last error.
        const DbError e = failure(q.lastError());
        q.finish();
        throw e;
    }
    // Rows are read only when the query is of the rows kind and the caller did not ask to run it
    // as an action.
    const bool rows = !query->action && run != Run::Action && run != Run::ActionFailOnError;
    Rows out = rows && q.isSelect() ? readRows(q, *dialect_) : Rows();
    // Releases the result set but keeps the statement prepared for the next call.
    q.finish();
    return out;
}

// Learns the column names without reading data: the query becomes a subselect whose outer
// condition is false, with NULL for every parameter. It suits only text that can stand as a
// subselect.
QStringList Database::resultFields(const StoredQuery& query)
{
    const NamedParams::Rewritten r = NamedParams::rewrite(
        QStringLiteral("SELECT * FROM (%1) AS campos WHERE 1 = 0").arg(query.sql), *dialect_,
        [&](const QString& name) -> std::optional<ParamType> {
            if (const StoredParam* p = query.param(name))
                return p->type;
            return std::nullopt;
        });
    return run(r.sql, std::vector<QVariant>(size_t(r.names.size())), true).fields();
}

Rows Database::Abre_Consulta(const QString& sql, const Params& binds)
{
    return runOwn(sql, binds, true);
}

void Database::Executa(const QString& sql, const Params& binds)
{
    runOwn(sql, binds, false);
}

// The program's own SQL: each value is bound as the type it already has.
Database::BoundQuery Database::boundSql(const QString& sql, const Params& binds) const
{
    // No types are declared here, so they come from the values themselves. A name in the SQL that
    // was not given becomes NULL, not an error.
    const NamedParams::Rewritten r =
        NamedParams::rewrite(sql, *dialect_, [&](const QString& name) -> std::optional<ParamType> {
            const QVariant* v = given(binds, name);
            return v ? typeOfValue(*v) : std::nullopt;
        });
    BoundQuery out{r.sql, {}};
    for (const QString& name : r.names) {
        const QVariant* v = given(binds, name);
        out.values.push_back(v ? dialect_->bindValue(*v, typeOfValue(*v)) : QVariant());
    }
    return out;
}

Rows Database::runOwn(const QString& sql, const Params& binds, bool returnsRows)
{
    const BoundQuery b = boundSql(sql, binds);
    return run(b.sql, b.values, returnsRows);
}

// Both objects now count drops in the same place: when one notes a loss, the count passes the
// other's dropsSeen_ and it reopens at its next statement. Starting from the present count keeps
// earlier drops from causing that.
void Database::shareReconnection(Database& other)
{
    other.drops_ = drops_;
    other.dropsSeen_ = drops_->count;
}

void Database::ensureOpen()
{
    QSqlDatabase db = connection();
    // The driver closes some connections the server dropped itself.
    if (!db.isOpen())
        noteLost();
    // The usual case: nothing was lost here and no sibling has reported a drop since the last
    // opening.
    if (!lost_ && dropsSeen_ == drops_->count)
        return;
    if (depth_ > 0) {
        // What the transaction did went with the old connection; the rest of it must not run on
        // a new one, committing half a save.
        if (lost_) {
            lostUncommitted_ = true;
            throw transactionLost();
        }
        return; // only a sibling's connection dropped: this transaction goes on
    }
    // Prepared queries belong to the old connection and must go before it is closed. It may still
    // be open here when a sibling noted the drop.
    prepared_.clear();
    if (db.isOpen())
        db.close();
    if (!db.open()) {
        lostUncommitted_ = true; // the server is not back yet
        throw dialect_->error(db.lastError(), target_);
    }
    // Session settings are lost with the old connection, so they are made again as in connect.
    dialect_->prepare(db);
    lost_ = false;
    // Taken last, so that this object's own loss, counted by noteLost, does not make it reopen
    // once more.
    dropsSeen_ = drops_->count;
}

// Counts a loss once, however many errors follow from it, until ensureOpen has reopened the
// connection.
void Database::noteLost()
{
    if (lost_)
        return;
    lost_ = true;
    // The connections that share this one's fate are opened again too.
    ++drops_->count;
}

// Besides wording the error, this is where a drop is noticed, so driver errors during work must
// pass through it.
DbError Database::failure(const QSqlError& e)
{
    if (dialect_->connectionLost(e) || !connection().isOpen()) {
        noteLost();
        // If the connection drops during COMMIT, the server may already have kept the work. The
        // flag then stays false, so that the drop does not by itself allow a retry that could save
        // twice.
        lostUncommitted_ = !committing_;
    }
    return dialect_->error(e, target_);
}

DbError Database::transactionLost()
{
    return DbError(QStringLiteral("3000"),
                   QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação; "
                                  "nada foi gravado."));
}

// lostUncommitted_ speaks of the latest loss and is cleared when an outermost transaction begins,
// so ask before starting the next one.
bool Database::mayRetry(const DbError& e) const
{
    return lostUncommitted_ || dialect_->mayRetry(e);
}

void Database::pauseBeforeRetry(int attempt) const
{
    thread_local std::minstd_rand random(std::random_device{}());
    // 40, 80, 160 ... ms; 0.5, 1, 1.5 ... s for a server coming back.
    const int teto = lostUncommitted_ ? 500 * attempt : 20 * (1 << std::min(attempt, 5));
    // The wait is random between a quarter of the ceiling and all of it, so that callers that
    // clashed do not return together: the third attempt waits 40 to 160 ms. Without a lost
    // connection the ceiling stops growing at 640 ms.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(teto / 4, teto)(random)));
}

// Only the outermost call talks to the server; inner ones just raise depth_, and their snapshot
// argument has no effect.
void Database::begin(bool snapshot)
{
    if (depth_ == 0) {
        lostUncommitted_ = false;
        ensureOpen();
        QSqlDatabase db = connection();
        dialect_->fitCache(db);
        QSqlQuery q(db);
        // rollback leaves its list in place, so work from an undone transaction is dropped here,
        // before it could run after this one.
        afterCommit_.clear();
        if (!q.exec(dialect_->beginStatement(snapshot)))
            throw failure(q.lastError());
        failed_ = false;
    }
    // Raised only after BEGIN has succeeded, so a begin that throws needs no rollback.
    ++depth_;
}

void Database::commit()
{
    if (depth_ <= 0)
        return;
    // An inner commit sends nothing; the work is kept only when the outermost one succeeds.
    if (--depth_ > 0)
        return;
    if (lost_) {
        failed_ = false;
        lostUncommitted_ = true; // COMMIT was never sent
        throw transactionLost();
    }
    QSqlQuery q(connection());
    // An inner level was rolled back, and as all levels share one transaction, the whole is undone
    // and the caller is told.
    if (failed_) {
        q.exec(QStringLiteral("ROLLBACK"));
        failed_ = false;
        throw DbError(QStringLiteral("3000"), QStringLiteral("A transação foi desfeita."));
    }
    // Lets failure tell a drop during COMMIT from one before it.
    committing_ = true;
    const bool ok = q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
        const DbError e = failure(q.lastError());
        committing_ = false;
        // A refused COMMIT can leave the transaction open, and with depth_ already 0 the next
        // BEGIN would fail inside it.
        if (!lost_)
            QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
        throw e;
    }
    committing_ = false;
    // Nothing that follows can turn a kept transaction into a reported failure (which a caller
    // would retry, saving it twice).
    for (const auto& work : std::exchange(afterCommit_, {})) {
        try {
            // The list was moved out of afterCommit_ first, so work may begin a transaction of its
            // own, which clears that member, without disturbing this loop.
            work();
        } catch (...) {
        }
    }
}

// Inside a transaction the work waits for the outermost commit, and its exceptions are swallowed
// there; outside one it runs at once and its exceptions reach the caller.
void Database::afterCommit(std::function<void()> work)
{
    if (depth_ > 0)
        afterCommit_.push_back(std::move(work));
    else
        work();
}

void Database::rollback()
{
    if (depth_ <= 0)
        return;
    // An inner rollback cannot undo its part alone, so it marks the whole transaction and the
    // outermost commit then refuses.
    failed_ = true;
    if (--depth_ > 0)
        return;
    // A dropped connection took its transaction with it.
    if (!lost_)
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
    failed_ = false;
}

// Leaving the scope without commit, by an exception for instance, undoes the work.
Transaction::~Transaction()
{
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    // Set before the call because Database::commit lowers depth_ even when it throws; a rollback
    // from the destructor would then take a level from an enclosing transaction.
    done_ = true;
    db_.commit();
}
