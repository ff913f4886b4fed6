#pragma once

#include "copy/Values.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class Database;
struct pg_conn;
struct pg_result;

// Rows into a PostgreSQL table through COPY, the server's own bulk load, on the
// connection (and in the transaction) of the target: text format, a tab between
// values, \N for null. Throws DbError.
class PostgresWriter {
public:
    PostgresWriter(Database& target, const QString& table, const std::vector<Column>& columns);
    // A copy left unfinished by an error is cancelled, leaving the connection usable for
    // the rollback.
    ~PostgresWriter();
    PostgresWriter(const PostgresWriter&) = delete;
    PostgresWriter& operator=(const PostgresWriter&) = delete;

    void add(size_t i, const Value& v, Form form, std::string_view text);
    void endRow()
    {
        buffer_ += '\n';
        if (buffer_.size() >= Bloco)
            send();
    }
    // Ends the COPY: the server has every row, or throws.
    void flush();

private:
    static constexpr size_t Bloco = 256 * 1024;
    void send();
    [[noreturn]] void fail(pg_result* r);
    void drain();

    Database& target_;
    const std::vector<Column>& columns_;
    pg_conn* c_ = nullptr;
    std::string buffer_;
    bool open_ = false;
};
