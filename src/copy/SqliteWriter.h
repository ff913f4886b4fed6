#pragma once

#include "copy/Values.h"

#include <QString>
#include <string_view>
#include <vector>

class Database;
struct sqlite3;
struct sqlite3_stmt;

// Rows into a SQLite table, each value in the type its column keeps. Throws DbError.
class SqliteWriter {
public:
    SqliteWriter(Database& target, const QString& table, const std::vector<Column>& columns);
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    void add(size_t i, const Value& v, Form form, std::string_view text);
    void endRow();
    void flush() {}

private:
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
    const std::vector<Column>& columns_;
};
