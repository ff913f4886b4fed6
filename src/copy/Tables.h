#pragma once

#include "copy/Values.h"

#include <QString>
#include <vector>

class Database;

// One table as its database declares it: the columns a row is written with (no generated ones)
// and the one an identity counter numbers.
struct TableLayout {
    QString table;
    std::vector<Column> columns;
    QString counter; // empty when none

    QString columnList() const;
    const Column* column(const QString& name) const; // without regard to case
};

// Every table of a database, found in its own catalogue (sqlite_master, information_schema), in
// name order. Throws DbError.
std::vector<TableLayout> discoverTables(Database& db);

// A name written into SQL as it is: only letters, digits and underscores. Throws DbError.
const QString& simpleName(const QString& name);
