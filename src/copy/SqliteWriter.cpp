/*
 * Inserts rows into one SQLite table through a single prepared INSERT that is reused for each row.
 * The caller gives add the value of every column, then calls endRow, which runs the statement and
 * makes it ready for the next row. The rows belong to whatever transaction is open on the target's
 * connection.
 */
#include "copy/SqliteWriter.h"

#include "copy/EngineErrors.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QStringList>

SqliteWriter::SqliteWriter(Database& target, const QString& table,
                           const std::vector<Column>& columns)
    : h_(Dialect::sqliteHandle(target.connection())), columns_(columns)
{
    QStringList nomes;
    for (const Column& c : columns)
        nomes << c.name;
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, nomes.join(QStringLiteral(", ")),
                 QStringList(nomes.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
            .toUtf8();
    if (sqlite3_prepare_v2(h_, sql.constData(), int(sql.size()), &st_, nullptr) != SQLITE_OK)
        throw sqliteError(h_);
}

SqliteWriter::~SqliteWriter()
{
    sqlite3_finalize(st_);
}

void SqliteWriter::add(size_t i, const Value& v, Form form, std::string_view text)
{
    // SQLite numbers its parameters from 1, the columns here count from 0.
    const int at = int(i) + 1;
    const Kind kind = columns_[i].kind;
    // The binding follows both the column's kind and the type that arrived. An integer 5 for a
    // Number column is bound as 5.0, while a value that came as text falls through to the text
    // binding. SQLITE_TRANSIENT makes SQLite copy the text, since the caller reuses its buffer for
    // the next column.
    int rc;
    if (form == Form::Null)
        rc = sqlite3_bind_null(st_, at);
    else if (kind == Kind::Int && v.type == Value::Type::Integer)
        rc = sqlite3_bind_int64(st_, at, v.integer);
    else if (kind == Kind::Flag)
        rc = sqlite3_bind_int(st_, at, text == "1" ? 1 : 0);
    else if (kind == Kind::Number && v.type != Value::Type::Text)
        rc = sqlite3_bind_double(st_, at,
                                 v.type == Value::Type::Integer ? double(v.integer) : v.real);
    else
        rc = sqlite3_bind_text(st_, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw sqliteError(h_);
}

void SqliteWriter::endRow()
{
    if (sqlite3_step(st_) != SQLITE_DONE) {
        // The error is taken while the failed step is still the latest call on the handle.
        const DbError e = sqliteError(h_);
        sqlite3_reset(st_);
        throw e;
    }
    // Parameters cannot be bound again until the statement is reset. The old bindings survive the
    // reset, so a column skipped by add would repeat the previous row's value.
    sqlite3_reset(st_);
}
