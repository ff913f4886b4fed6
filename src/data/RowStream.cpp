/*
 * Gives access to a query's rows by position while reading them from the cursor only as they are
 * asked for. Fetched rows are kept in one flat list, and an open cursor_ means that more may
 * follow; it is dropped at the end, on an error or once the total is counted. An optional distinct
 * field drops repeated neighbours, and fetching and counting share its last key. A stream can also
 * be filled from rows already in memory, with no cursor at all.
 */
#include "data/RowStream.h"

#include "data/Dialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

RowStream::RowStream(Database& db, const Database::BoundQuery& query, QStringView distinct)
    : db_(&db), query_(query)
{
    QString& sql = query_.sql;
    // The closing semicolon has to go because countAll puts this text inside a subquery.
    sql = sql.trimmed();
    if (sql.endsWith(u';'))
        sql.chop(1);
    // A connection found closed is opened again first, as for every statement.
    db.ensureOpen();
    cursor_ = std::make_unique<QSqlQuery>(db.connection());
    cursor_->setForwardOnly(db.engine() == Engine::SQLite);
    run(*cursor_, sql);
    const QSqlRecord record = cursor_->record();
    for (int i = 0; i < record.count(); ++i) {
        fields_ << record.fieldName(i);
        types_.push_back(record.field(i).metaType());
    }
    // An unknown field gives -1, which fetch and countAll treat as no filter.
    if (!distinct.isEmpty())
        distinct_ = fieldIndex(distinct);
}

void RowStream::run(QSqlQuery& q, const QString& sql)
{
    // The policy takes effect when the query is executed, so it is set before that.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql))
        throw db_->failure(q.lastError());
    for (int i = 0; i < int(query_.values.size()); ++i)
        q.bindValue(i, query_.values[size_t(i)]);
    if (!q.exec())
        throw db_->failure(q.lastError());
}

// With no cursor, fetch adds nothing and these rows are the whole stream.
RowStream::RowStream(const Rows& rows) : fields_(rows.fields()), count_(rows.count())
{
    const int columns = int(fields_.size());
    values_.reserve(size_t(count_) * size_t(columns));
    for (int r = 0; r < count_; ++r)
        for (int c = 0; c < columns; ++c)
            values_.push_back(rows.value(r, fields_[c]));
}

RowStream::~RowStream() = default;

int RowStream::fieldIndex(QStringView field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (QStringView(fields_[i]).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Compares only with the last key kept, so equal keys must be adjacent: 1, 1, 2, 1 keeps three
// rows. haveKey_ lets a first key through even when it is null.
bool RowStream::keeps(const QVariant& key)
{
    if (haveKey_ && key == lastKey_)
        return false;
    haveKey_ = true;
    lastKey_ = key;
    return true;
}

void RowStream::fail()
{
    // The error is read before the reset, since it belongs to the cursor. Afterwards the stream
    // counts as ended, and later fetches return 0.
    const DbError e = db_->failure(cursor_->lastError());
    cursor_.reset();
    throw e;
}

// Returns how many rows were added. Dropped repeats do not count towards n, so fewer than n means
// the cursor has run out.
int RowStream::fetch(int n)
{
    if (!cursor_ || n <= 0)
        return 0;
    QSqlQuery& q = *cursor_;
    const Dialect& dialect = db_->dialect();
    const int columns = int(fields_.size());
    int kept = 0;
    while (kept < n) {
        if (!q.next()) {
            if (q.lastError().isValid())
                fail();
            cursor_.reset();
            break;
        }
        if (distinct_ >= 0 &&
            !keeps(dialect.readValue(q.value(distinct_), types_[size_t(distinct_)])))
            continue;
        for (int c = 0; c < columns; ++c)
            values_.push_back(dialect.readValue(q.value(c), types_[size_t(c)]));
        ++count_;
        ++kept;
    }
    return kept;
}

void RowStream::fetchAll()
{
    // fetch resets the cursor at the end or on an error, which is what ends this loop.
    while (cursor_)
        fetch(4096);
}

int RowStream::countAll()
{
    // Without a filter the engine does the counting: with 50 rows fetched and a total of 1200,
    // skipped_ becomes 1150. Closing the cursor means no further rows can be fetched after this.
    if (cursor_ && distinct_ < 0) {
        QSqlQuery q(db_->connection());
        q.setForwardOnly(true);
        run(q, QStringLiteral("SELECT count(*) FROM (%1) AS linhas").arg(query_.sql));
        const int total = q.next() ? q.value(0).toInt() : count_;
        cursor_.reset();
        // The second query may see fewer rows than were already fetched; the count then stays at
        // those.
        skipped_ = std::max(0, total - count_);
    }
    // Repeats can only be found by walking the rest. The rows are counted but not stored, and the
    // key left by fetch keeps a repeat of the last fetched row from being counted.
    while (cursor_) {
        QSqlQuery& q = *cursor_;
        if (!q.next()) {
            if (q.lastError().isValid())
                fail();
            cursor_.reset();
            break;
        }
        if (distinct_ < 0 ||
            keeps(db_->dialect().readValue(q.value(distinct_), types_[size_t(distinct_)])))
            ++skipped_;
    }
    return count_ + skipped_;
}

QVariant RowStream::valueAt(int row, int column) const
{
    const int columns = int(fields_.size());
    if (row < 0 || row >= count_ || column < 0 || column >= columns)
        return {};
    // Rows lie one after another: with 4 columns, row 2 column 1 is at index 9.
    return values_[size_t(row) * size_t(columns) + size_t(column)];
}

QString RowStream::textAt(int row, int column) const
{
    return Rows::textOf(valueAt(row, column));
}
