/*
 * Turns a failure of the SQLite or libpq interface into the DbError that the data layer uses,
 * reading the code and message from the handle, so it must be called before another call on that
 * handle replaces them.
 */
#include "copy/EngineErrors.h"

#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlError>

DbError sqliteError(sqlite3* h)
{
    return DbError(QString::number(sqlite3_extended_errcode(h)),
                   QString::fromUtf8(sqlite3_errmsg(h)));
}

DbError postgresError(Database& base, PGconn* c, const PGresult* r)
{
    // Without a result, or with one that carries no SQLSTATE, the failure is passed on as a
    // connection error with an empty code.
    const char* estado = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return base.dialect().error(
        QSqlError(QString(), QString::fromUtf8(PQerrorMessage(c)),
                  estado ? QSqlError::StatementError : QSqlError::ConnectionError,
                  QString::fromLatin1(estado ? estado : "")));
}
