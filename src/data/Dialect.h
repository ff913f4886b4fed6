#pragma once

#include "data/Catalogue.h"
#include "data/Engine.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlError;
struct sqlite3;
struct pg_conn;
class DbError;

// Everything that differs between the SQL engines, and nothing else.
class Dialect {
public:
    explicit Dialect(Engine engine) : engine_(engine) {}

    Engine engine() const { return engine_; }
    QString driverName() const;
    QString schemaResource() const;
    // The stock ledger's and the count's tables, run after the schema and by the upgrade.
    QString ledgerResource() const;
    // The statement that reads the key the last insert of this connection was given.
    QString lastInsertedKey() const;

    // Before a connection is opened: a SQLite file must exist, or, when creating, must not and is
    // made readable by its owner only. Throws DbError.
    void prepareTarget(const QString& target, bool creating) const;
    // Where the connection goes: the file, or the URL's database, host or socket folder, port and
    // user, with the password of the settings (never one written in the URL).
    void configure(QSqlDatabase& db, const QString& target, const QString& password) const;
    // Called once on every new connection: the functions the schema relies on, foreign keys, the
    // page cache, and a first read (a file that is not a database fails here). Throws DbError.
    void prepare(QSqlDatabase& db) const;
    // Sizes SQLite's page cache for the file as it is now (called again as a transaction
    // starts: the file may have grown since the connection was opened).
    void fitCache(QSqlDatabase& db) const;
    // SQLite's page cache, in KiB, for a data file of that size.
    static qint64 sqliteCacheKiB(qint64 fileBytes);
    // A new data file's tables go only into an empty database, never mixed into another's.
    void requireEmpty(QSqlDatabase& db) const;

    // The positional marker that replaces ":name" for a parameter of that type
    // (PostgreSQL needs the type where the statement leaves it open).
    QString placeholder(std::optional<ParamType> type) const;
    // A converted parameter value in the form the engine binds.
    QVariant bindValue(const QVariant& value, std::optional<ParamType> type) const;
    // A value read from the engine, in the types the screens expect; declared is the
    // column's type as the driver reports it.
    QVariant readValue(const QVariant& value, QMetaType declared = {}) const;

    // The statement that opens a transaction: one that writes, or a snapshot that only reads
    // (on SQLite it takes the write lock all the same, so no workstation writes meanwhile).
    QString beginStatement(bool snapshot = false) const;
    // A row query from its first row on: the engine's form of an offset without a limit.
    QString fromRow(const QString& select) const;

    // The engine's own connection handle, for what Qt's driver does not offer. Throws DbError.
    static sqlite3* sqliteHandle(const QSqlDatabase& db);
    static pg_conn* postgresHandle(const QSqlDatabase& db);

    // The engine's number and message; on SQLite, the file errors of target (disk full, no
    // permission, not a data file) in the program's words, naming it.
    DbError error(const QSqlError& e, const QString& target = {}) const;
    // The error for a file or database that holds no data of this program.
    static DbError notOurs(const QString& target);
    // The error says the connection itself is gone (a restarted server, an ended backend).
    bool connectionLost(const QSqlError& e) const;
    // The engine ended the transaction for a deadlock or a serialization failure, or could not get
    // a lock in time: the whole transaction may run again.
    bool mayRetry(const DbError& e) const;

    // A user's LIKE pattern as the engine reads it: backslash is no escape character.
    QString likePattern(const QString& pattern) const;

    // The text the search columns hold: upper case without accents.
    static QString searchKey(QStringView text);

private:
    static QString fileMessage(int sqliteCode, const QString& target);
    Engine engine_;
};
