#pragma once

#include "copy/TableCopier.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Database;
class Transaction;

// Copies a data file into an empty PostgreSQL database, or a PostgreSQL database into a
// new data file: every table of the schema, with its codes, numbers, counters, password
// hashes and dates. The catalogue of stored queries is the program's own for the target
// engine, not copied.
class Migration {
public:
    using Table = CopiedTable;

    // Reads the source in one consistent transaction that also keeps other workstations
    // from writing meanwhile; refuses a source of an unknown schema version and one that
    // another workstation is using. Throws DbError.
    explicit Migration(Database& source);
    ~Migration();
    Migration(const Migration&) = delete;
    Migration& operator=(const Migration&) = delete;

    // The tables and row counts that would be copied.
    std::vector<Table> plan();
    // Fills target (freshly created, empty) in one transaction and compares both sides
    // before it commits: any failure or difference leaves the target empty. The result
    // holds the comparison. Throws DbError.
    std::vector<Table> copyInto(Database& target,
                                const std::function<void(const QString&)>& note = {});

private:
    Database& source_;
    std::unique_ptr<Transaction> reading_; // never committed: the source is only read
};
