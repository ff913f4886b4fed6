/*
 * Moves a copied table's identity counter to the target once its rows are stored. restoreCounter
 * asks the source engine for its own counter through sourceCounter, raises it to the largest code
 * found in the target, and writes the result in the form the target's engine uses. Because it
 * reads that largest code from the target, it has to run after the copy of the table.
 */
#include "copy/Counters.h"

#include "copy/Sql.h"

#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The highest code the source's counter has given, or 0.
qint64 sourceCounter(Database& from, const TableLayout& t)
{
    QSqlQuery q(from.connection());
    q.setForwardOnly(true);
    if (from.engine() == Engine::SQLite) {
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
        q.addBindValue(t.table);
    } else {
        // pg_sequence_last_value is null for a sequence not used yet, which ends in the 0 below.
        q.prepare(QStringLiteral("SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(CAST(? "
                                 "AS text), CAST(? AS text)) AS regclass))"));
        // pg_get_serial_sequence matches the column name literally, without folding case, so a
        // name that a SQLite schema spells with capitals must be lowered to be found.
        q.addBindValue(t.table.toLower());
        q.addBindValue(t.counter.toLower());
    }
    // A file without sqlite_sequence (no AUTOINCREMENT row written yet) has only its rows.
    if (q.exec() && q.next() && !q.isNull(0))
        return q.value(0).toLongLong();
    return 0;
}

} // namespace

void restoreCounter(Database& from, Database& to, const TableLayout& t)
{
    if (t.counter.isEmpty())
        return;
    qint64 contador = sourceCounter(from, t);
    // On an empty table max() gives one row holding null, which reads as 0 and leaves the source's
    // counter standing. With a source counter of 120 and a largest code of 95, the result is 120.
    QSqlQuery maior = runSql(to, QStringLiteral("SELECT max(%1) FROM %2").arg(t.counter, t.table));
    if (maior.next())
        contador = std::max(contador, maior.value(0).toLongLong());
    // The last argument of setval tells whether the number was already given: 120 with true makes
    // the next code 121, while an empty counter becomes 1 with false, so the next code is 1.
    if (to.engine() == Engine::PostgreSQL) {
        // An empty table starts again at 1.
        runSql(
            to,
            QStringLiteral("SELECT setval(CAST(pg_get_serial_sequence(CAST(? AS text), CAST(? AS "
                           "text)) AS regclass), CAST(? AS bigint), CAST(? AS boolean))"),
            {t.table.toLower(), t.counter.toLower(), QString::number(std::max<qint64>(contador, 1)),
             contador > 0 ? QStringLiteral("true") : QStringLiteral("false")});
        return;
    }
    // sqlite_sequence has no unique key on name, so the old row is removed before the new one goes
    // in; a second row for the table would be ambiguous.
    runSql(to, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {t.table});
    if (contador > 0)
        runSql(to, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
               {t.table, contador});
}
