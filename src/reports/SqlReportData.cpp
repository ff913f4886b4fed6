#include "reports/SqlReportData.h"

#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

SqlReportData::SqlReportData(Database& db, const QString& query, const Params& params) : db_(db)
{
    Database::BoundQuery q = db.boundQuery(query, params);
    sql_ = std::move(q.sql).trimmed();
    binds_ = std::move(q.values);
    if (sql_.endsWith(u';'))
        sql_.chop(1);
}

SqlReportData::~SqlReportData() = default;

namespace {

void exec(QSqlQuery& q, const QString& sql, const std::vector<QVariant>& binds,
          const Dialect& dialect)
{
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql))
        throw dialect.error(q.lastError());
    for (int i = 0; i < int(binds.size()); ++i)
        q.bindValue(i, binds[size_t(i)]);
    if (!q.exec())
        throw dialect.error(q.lastError());
}

} // namespace

int SqlReportData::count()
{
    if (count_ >= 0)
        return count_;
    // On PostgreSQL a statement run on the connection ends the cursor open on it: it is let go
    // first, and the next read opens it again where it stood.
    release();
    QSqlQuery q(db_.connection());
    exec(q, QStringLiteral("SELECT count(*) FROM (%1) AS linhas").arg(sql_), binds_, db_.dialect());
    count_ = q.next() ? q.value(0).toInt() : 0;
    return count_;
}

void SqlReportData::openAt(int first)
{
    cursor_ = std::make_unique<QSqlQuery>(db_.connection());
    std::vector<QVariant> binds = binds_;
    QString sql = sql_;
    if (first > 0) {
        sql = db_.dialect().fromRow(sql_);
        binds.push_back(qlonglong(first));
    }
    exec(*cursor_, sql, binds, db_.dialect());
    const QSqlRecord record = cursor_->record();
    fields_.clear();
    types_.clear();
    for (int i = 0; i < record.count(); ++i) {
        fields_ << record.fieldName(i);
        types_.push_back(record.field(i).metaType());
    }
    next_ = first;
}

std::vector<QVariantList> SqlReportData::read(int first, int n)
{
    if (!cursor_ || first != next_)
        openAt(first);
    std::vector<QVariantList> rows;
    rows.reserve(size_t(std::max(n, 0)));
    const int columns = int(types_.size());
    while (int(rows.size()) < n && cursor_->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << db_.dialect().readValue(cursor_->value(i), types_[size_t(i)]);
        rows.push_back(std::move(row));
    }
    if (cursor_->lastError().isValid())
        throw db_.dialect().error(cursor_->lastError());
    next_ += int(rows.size());
    return rows;
}

QStringList SqlReportData::fields()
{
    if (!cursor_ && fields_.isEmpty())
        openAt(0);
    return fields_;
}

void SqlReportData::release()
{
    cursor_.reset();
    next_ = -1;
}
