/*
 * Reads the rows of one SELECT from either engine behind the same next and value calls. SQLite
 * rows come straight from a prepared statement; PostgreSQL rows come from a server cursor fetched
 * in slices. A text value is a view into memory that the reader owns, so it must be used before
 * the reader moves on. As the cursor has a fixed name, one PostgreSQL reader can be open on a
 * connection at a time.
 */
#include "copy/SourceRows.h"

#include "copy/EngineErrors.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QByteArray>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace {

// A SQLite table read through the engine itself, without a Qt value per field.
class TableRows final : public SourceRows {
public:
    TableRows(Database& base, const QString& select) : h_(Dialect::sqliteHandle(base.connection()))
    {
        const QByteArray sql = select.toUtf8();
        // On failure SQLite sets st_ to null, so nothing is left to finalize when the constructor
        // throws.
        if (sqlite3_prepare_v2(h_, sql.constData(), int(sql.size()), &st_, nullptr) != SQLITE_OK)
            throw sqliteError(h_);
    }
    ~TableRows() override { sqlite3_finalize(st_); }
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    bool next() override
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        // Anything but a row or the regular end is an error; taking it for the end would cut the
        // table short unnoticed.
        if (rc != SQLITE_DONE)
            throw sqliteError(h_);
        return false;
    }
    Value value(int i) override
    {
        Value v;
        switch (sqlite3_column_type(st_, i)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            v.type = Value::Type::Integer;
            v.integer = sqlite3_column_int64(st_, i);
            break;
        case SQLITE_FLOAT:
            v.type = Value::Type::Real;
            v.real = sqlite3_column_double(st_, i);
            break;
        // Text and blobs both arrive here and are read as bytes with a length, so embedded zero
        // bytes do not end them.
        default:
            v.type = Value::Type::Text;
            // sqlite3_column_text comes before sqlite3_column_bytes because it may convert the
            // value to UTF-8, and the length must be that of the converted text. The view lasts
            // until the next step or the finalize.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
            v.text = std::string_view(t, size_t(sqlite3_column_bytes(st_, i)));
        }
        return v;
    }

private:
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
};

// A PostgreSQL table read in slices: a result is otherwise either held in memory whole
// or fetched one row per round trip.
class PostgresRows final : public SourceRows {
public:
    PostgresRows(Database& base, const QString& select, int columns)
        : base_(base), q_(base.connection()), texts_(size_t(columns))
    {
        // A cursor without WITH HOLD exists only inside a transaction, hence the need for one on
        // the source.
        run(QStringLiteral("DECLARE tarvo_leitura NO SCROLL CURSOR FOR ") + select);
        fetch();
    }
    ~PostgresRows() override
    {
        // Closing frees the fixed cursor name for the next table read in the same transaction.
        QSqlQuery fim(base_.connection());
        fim.exec(QStringLiteral("CLOSE tarvo_leitura"));
    }
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool next() override
    {
        // Serves the rows of the slice in hand, and asks the server for another when they run out.
        if (q_.next())
            return true;
        if (q_.lastError().isValid())
            throw base_.dialect().error(q_.lastError());
        // A slice that is not full was the last. With 45000 rows the slices hold 20000, 20000 and
        // 5000, and the third ends the reading without another round trip. With 40000 rows a
        // third, empty slice is fetched and the next() below returns false.
        if (q_.size() < Fatia)
            return false;
        fetch();
        return q_.next();
    }
    Value value(int i) override
    {
        const QVariant x = q_.value(i);
        Value v;
        if (x.isNull())
            return v;
        // Booleans join the integers as 0 or 1.
        switch (x.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            v.type = Value::Type::Integer;
            v.integer = x.toLongLong();
            return v;
        case QMetaType::Double:
            v.type = Value::Type::Real;
            v.real = x.toDouble();
            return v;
        default:
            break;
        }
        // One buffer per column keeps the bytes alive behind the view, so the texts of several
        // columns of a row can be held together. Reading the same column again overwrites its
        // buffer.
        QByteArray& t = texts_[size_t(i)];
        // Dates are written as ISO text, for example 2024-03-09, independent of the locale.
        t = x.typeId() == QMetaType::QDate ? x.toDate().toString(Qt::ISODate).toUtf8()
                                           : x.toString().toUtf8();
        v.type = Value::Type::Text;
        v.text = std::string_view(t.constData(), size_t(t.size()));
        return v;
    }

private:
    static constexpr int Fatia = 20000;
    void fetch() { run(QStringLiteral("FETCH FORWARD %1 FROM tarvo_leitura").arg(Fatia)); }
    void run(const QString& sql)
    {
        if (!q_.exec(sql))
            throw base_.dialect().error(q_.lastError());
    }

    Database& base_;
    QSqlQuery q_;
    std::vector<QByteArray> texts_;
};

} // namespace

std::unique_ptr<SourceRows> rowsOf(Database& base, const QString& select, int columns)
{
    if (base.engine() == Engine::SQLite)
        return std::make_unique<TableRows>(base, select);
    return std::make_unique<PostgresRows>(base, select, columns);
}
