#pragma once

#include "data/DbError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;

// One table on both sides: rows and an order-independent checksum of its values.
struct CopiedTable {
    QString name;
    qint64 sourceRows = 0;
    qint64 targetRows = -1;
    QString sourceSum;
    QString targetSum;
    // Values with more decimals than the target's column keeps, copied rounded (half
    // away from zero) and compared as the column holds them.
    qint64 rounded = 0;
    bool same() const { return sourceRows == targetRows && sourceSum == targetSum; }
};

// A table or column of the target that the source does not have.
class MissingInSource : public DbError {
public:
    MissingInSource(QString table, QString column);
    QString table;
    QString column; // empty: the whole table is missing
};

// Copies every table of one database into another, on either engine: the target's own tables
// and columns, found in its catalogue, decide what is copied, and each must exist in the
// source. Rows go in through the engine's bulk path (COPY on PostgreSQL, one prepared insert
// on SQLite), never updated or deleted one by one; the identity counters follow the rows. Runs
// inside the callers' transactions (a PostgreSQL source must be in one). Throws DbError.
class TableCopier {
public:
    struct Options {
        // Target tables left as they are; the catalogue of stored queries always is (its SQL is
        // the engine's).
        QStringList kept;
        // Each table's checksum on both sides; without it, the rows are only counted.
        bool compare = true;
        std::function<void(const QString&)> note; // a line per table copied
    };

    // The source's tables (less the kept ones) and their rows, copying nothing.
    static std::vector<CopiedTable> plan(Database& from, const Options& options);
    // Empties the target's tables and copies the source's rows into them.
    static std::vector<CopiedTable> copy(Database& from, Database& to, const Options& options);
};
