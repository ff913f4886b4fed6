/*
 * Runs one statement and returns its query, still positioned before the first row, or throws the
 * engine's error as a DbError.
 */
#include "copy/Sql.h"

#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlError>

QSqlQuery runSql(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // Without binds the statement runs directly; otherwise the values are bound only if the
    // prepare succeeded.
    const bool ok = binds.isEmpty() ? q.exec(sql) : q.prepare(sql) && [&] {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        return q.exec();
    }();
    if (!ok)
        throw db.dialect().error(q.lastError());
    return q;
}
