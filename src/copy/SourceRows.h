#pragma once

#include "copy/Values.h"

#include <QString>
#include <memory>

class Database;

// The rows of one query on the source, read value by value in the engine's own types.
class SourceRows {
public:
    virtual ~SourceRows() = default;
    virtual bool next() = 0;
    virtual Value value(int i) = 0;
};

// A SQLite table is read through the engine itself, without a Qt value per field; a PostgreSQL
// one through a cursor in slices (the source must be in a transaction). Throws DbError.
std::unique_ptr<SourceRows> rowsOf(Database& base, const QString& select, int columns);
