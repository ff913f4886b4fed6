#pragma once

#include "data/Database.h"
#include "data/Rows.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

// A query's rows read a block at a time, for the lists that show their first page before the
// rest is read. On SQLite a cursor stays open until the last row; PostgreSQL's driver would drop
// an open cursor at the connection's next statement, so there the result is received whole and
// its rows converted a block at a time. With distinct set, a row whose field of that name equals
// the previous row's is left out (a list of one row per document from rows per line).
class RowStream {
public:
    // Runs the query; throws DbError.
    RowStream(Database& db, const Database::BoundQuery& query, QStringView distinct = {});
    // Rows already read, at their end.
    explicit RowStream(const Rows& rows);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    const QStringList& fields() const { return fields_; }
    int fieldIndex(QStringView field) const;
    // Rows read so far.
    int count() const { return count_; }
    bool atEnd() const { return !cursor_; }
    // Reads up to n more rows; returns how many were kept. Throws DbError, after which the
    // stream is at its end with the rows read before.
    int fetch(int n);
    void fetchAll();
    // How many rows the whole result holds, the rest not kept (count() stays the rows kept): the
    // engine counts them, or, for a distinct stream, the rest is stepped over. Throws DbError.
    int countAll();

    QVariant valueAt(int row, int column) const;
    // As Rows::textAt gives it; empty outside the rows read.
    QString textAt(int row, int column) const;

private:
    // Whether the cursor's current row is kept (distinct).
    bool keeps(const QVariant& key);
    void fail();
    void run(QSqlQuery& q, const QString& sql);

    Database* db_ = nullptr;
    Database::BoundQuery query_;
    std::unique_ptr<QSqlQuery> cursor_;
    QStringList fields_;
    std::vector<QMetaType> types_;
    std::vector<QVariant> values_; // row-major, fields_.size() to a row
    int count_ = 0;
    int distinct_ = -1;
    QVariant lastKey_;
    bool haveKey_ = false;
    int skipped_ = 0; // rows stepped over by countAll
};
