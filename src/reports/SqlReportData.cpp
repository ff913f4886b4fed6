#include "reports/SqlReportData.h"

#include "copy/EngineErrors.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <atomic>

namespace {

void exec(QSqlQuery& q, const QString& sql, const std::vector<QVariant>& binds,
          const Dialect& dialect)
{
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql))
        throw dialect.error(q.lastError());
    for (int i = 0; i < int(binds.size()); ++i)
        q.bindValue(i, binds[size_t(i)]);
    if (!q.exec())
        throw dialect.error(q.lastError());
}

// Rows copied before the first page: the first block the PDF reads.
constexpr int Primeiras = 2000;

// A name no other report of this process gives its copy.
QString newName()
{
    static std::atomic<quint64> made{0};
    return QStringLiteral("tarvo_relatorio_%1").arg(++made);
}

// A bound value in PostgreSQL's text form; null for NULL.
QByteArray textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

SqlReportData::SqlReportData(Database& db, const QString& query, const Params& params) : db_(db)
{
    // PostgreSQL's copy is declared through libpq, which reads its own numbered markers.
    Database::BoundQuery q =
        db.boundQuery(query, params,
                      db.engine() == Engine::PostgreSQL ? NamedParams::Markers::Numbered
                                                        : NamedParams::Markers::Positional);
    sql_ = std::move(q.sql).trimmed();
    binds_ = std::move(q.values);
    if (sql_.endsWith(u';'))
        sql_.chop(1);
}

SqlReportData::~SqlReportData()
{
    drop();
}

QSqlQuery SqlReportData::run(const QString& sql)
{
    // Not prepared: PostgreSQL prepares no cursor statement.
    QSqlQuery q(db_.connection());
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(sql))
        throw db_.dialect().error(q.lastError());
    return q;
}

void SqlReportData::copy()
{
    if (count_ >= 0)
        return;
    fields_.clear();
    types_.clear();
    if (db_.engine() == Engine::SQLite)
        copySqlite();
    else
        copyPostgres();
}

void SqlReportData::copySqlite()
{
    // The copy's columns declared as the query's are, so that its values are stored with the same
    // affinity (and so unchanged) and the driver types them, NULLs too, as it types the query's.
    sqlite3* h = Dialect::sqliteHandle(db_.connection());
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql_.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK || !s) {
        const DbError e = sqliteError(h);
        sqlite3_finalize(s);
        throw e;
    }
    static const QRegularExpression plainType(QStringLiteral("^[A-Za-z0-9_ (),]*$"));
    QStringList columns;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        fields_ << QString::fromUtf8(sqlite3_column_name(s, i));
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(s, i));
        columns << QStringLiteral("c%1 %2").arg(i).arg(
            plainType.match(declared).hasMatch() ? declared : QString());
    }
    sqlite3_finalize(s);
    // A database of its own (the temp folder's, as SQLite keeps its temporary files), let go of at
    // once by detaching it; a TEMP table within a transaction, where none can be attached.
    const QString name = newName();
    QSqlQuery attach(db_.connection());
    attached_ = !db_.inTransaction() &&
                attach.exec(QStringLiteral("ATTACH DATABASE '' AS \"%1\"").arg(name));
    table_ = attached_ ? QStringLiteral("\"%1\".linhas").arg(name)
                       : QStringLiteral("temp.\"%1\"").arg(name);
    name_ = name;
    try {
        run(QStringLiteral("CREATE TABLE %1 (%2)").arg(table_, columns.join(u',')));
        // The first rows and the count at once, the rest when the caller lets go (release): a
        // statement kept open meanwhile holds the data file's read lock, so that every statement
        // reads the rows of one moment and the first page need not wait for the whole copy.
        pin_ = std::make_unique<QSqlQuery>(db_.connection());
        pin_->setForwardOnly(true);
        if (!pin_->exec(QStringLiteral("SELECT 1 FROM sqlite_master")) || !pin_->next())
            pin_.reset();
        QSqlQuery q(db_.connection());
        std::vector<QVariant> binds = binds_;
        binds.push_back(qlonglong(pin_ ? Primeiras : -1));
        exec(
            q,
            QStringLiteral("INSERT INTO %1 SELECT * FROM (%2) AS linhas LIMIT ?").arg(table_, sql_),
            binds, db_.dialect());
        copied_ = q.numRowsAffected();
        count_ = copied_;
        if (pin_ && copied_ == Primeiras) {
            exec(q, QStringLiteral("SELECT count(*) FROM (%1) AS linhas").arg(sql_), binds_,
                 db_.dialect());
            count_ = q.next() ? q.value(0).toInt() : 0;
        }
        if (copied_ >= count_)
            pin_.reset();
        block_ = std::make_unique<QSqlQuery>(db_.connection());
        block_->setForwardOnly(true);
        block_->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!block_->prepare(
                QStringLiteral("SELECT * FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT ?")
                    .arg(table_)))
            throw db_.dialect().error(block_->lastError());
    } catch (...) {
        drop();
        throw;
    }
}

void SqlReportData::copyRest()
{
    if (!pin_)
        return;
    try {
        // The first rows skipped once, on the rows of the same moment.
        QSqlQuery q(db_.connection());
        std::vector<QVariant> binds = binds_;
        binds.push_back(qlonglong(copied_));
        exec(q,
             QStringLiteral("INSERT INTO %1 SELECT * FROM (%2) AS linhas LIMIT -1 OFFSET ?")
                 .arg(table_, sql_),
             binds, db_.dialect());
        copied_ += q.numRowsAffected();
        pin_.reset();
    } catch (...) {
        drop();
        throw;
    }
}

void SqlReportData::copyPostgres()
{
    // A held cursor is filled as its statement ends and outlives it: the rows of one snapshot,
    // kept by the server with no transaction left open.
    PGconn* c = Dialect::postgresHandle(db_.connection());
    const QString name = newName();
    const QByteArray text =
        "DECLARE " + name.toLatin1() + " SCROLL CURSOR WITH HOLD FOR " + sql_.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    values.reserve(binds_.size());
    for (const QVariant& v : binds_) {
        values.push_back(v.isNull() ? QByteArray() : textOf(v));
        pointers.push_back(v.isNull() ? nullptr : values.back().constData());
    }
    PGresult* r = PQexecParams(c, text.constData(), int(pointers.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        const DbError e = postgresError(db_, c, r);
        PQclear(r);
        throw e;
    }
    PQclear(r);
    name_ = name;
    try {
        count_ = run(QStringLiteral("MOVE FORWARD ALL IN %1").arg(name_)).numRowsAffected();
        at_ = count_;
    } catch (...) {
        drop();
        throw;
    }
}

void SqlReportData::drop() noexcept
{
    if (name_.isEmpty())
        return;
    const QString name = std::exchange(name_, QString());
    pin_.reset();
    block_.reset();
    count_ = -1;
    copied_ = 0;
    QSqlQuery q(db_.connection());
    if (db_.engine() == Engine::SQLite) {
        // Refused while another statement of the connection is reading: then emptied at least.
        if (!q.exec(attached_ ? QStringLiteral("DETACH DATABASE \"%1\"").arg(name)
                              : QStringLiteral("DROP TABLE IF EXISTS %1").arg(table_)))
            q.exec(QStringLiteral("DELETE FROM %1").arg(table_));
        return;
    }
    // Inside a transaction a cursor already gone (a connection opened again) must not fail it.
    if (db_.inTransaction() &&
        !(q.exec(QStringLiteral("SELECT 1 FROM pg_cursors WHERE name = '%1'").arg(name)) &&
          q.next()))
        return;
    q.exec(QStringLiteral("CLOSE %1").arg(name));
}

int SqlReportData::count()
{
    copy();
    return count_;
}

std::vector<QVariantList> SqlReportData::rowsOf(QSqlQuery& q, int n)
{
    const QSqlRecord record = q.record();
    if (types_.empty())
        for (int i = 0; i < record.count(); ++i) {
            if (fields_.size() <= i)
                fields_ << record.fieldName(i);
            types_.push_back(record.field(i).metaType());
        }
    std::vector<QVariantList> rows;
    rows.reserve(size_t(n));
    const int columns = int(types_.size());
    while (int(rows.size()) < n && q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << db_.dialect().readValue(q.value(i), types_[size_t(i)]);
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw db_.dialect().error(q.lastError());
    q.finish();
    return rows;
}

std::vector<QVariantList> SqlReportData::read(int first, int n)
{
    copy();
    n = std::min(n, count_ - first);
    if (first < 0 || n <= 0)
        return {};
    if (first + n > copied_)
        copyRest();
    if (block_) {
        block_->bindValue(0, qlonglong(first));
        block_->bindValue(1, qlonglong(n));
        if (!block_->exec())
            throw db_.dialect().error(block_->lastError());
        return rowsOf(*block_, n);
    }
    if (first != at_)
        run(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(first).arg(name_));
    at_ = first;
    QSqlQuery q = run(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(n).arg(name_));
    std::vector<QVariantList> rows = rowsOf(q, n);
    at_ += int(rows.size());
    return rows;
}

QStringList SqlReportData::fields()
{
    copy();
    if (types_.empty() && !block_) {
        // The names come with a fetch: one of no rows, before the first.
        QSqlQuery q = run(QStringLiteral("FETCH ABSOLUTE 0 FROM %1").arg(name_));
        rowsOf(q, 0);
        at_ = 0;
    }
    return fields_;
}

void SqlReportData::release()
{
    // Nothing of the data is held between reads once the copy is whole.
    copyRest();
    if (block_)
        block_->finish();
}
