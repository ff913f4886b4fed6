#pragma once

class Database;

// Copies every table of one data file into another on the other engine: a PostgreSQL database
// into a fresh SQLite data file (a backup) and such a file back into PostgreSQL (a restore).
// The target's tables and columns decide what is copied; each must exist in the source. The
// stored-query catalogue stays the target's own (its SQL is the engine's). The identity counters
// follow the rows. Runs inside the callers' transactions; throws DbError or BackupError.
class TableCopy {
public:
    static void copy(Database& from, Database& to);
};
