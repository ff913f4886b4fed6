/*
 * Moves the rows of one database into another whose tables already exist. Both schemas are read
 * into Table lists first, each target table and column is matched to the source, and only then are
 * the matched tables emptied. Each table's rows are then read in one pass, turned value by value
 * into the target's form and inserted in batches. Once a table's rows are in, its identity counter
 * is set. Failures are thrown and nothing is rolled back here, so that is left to the transaction
 * around the call.
 */
#include "maintenance/backup/TableCopy.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "maintenance/backup/BackupError.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace {

// copy skips this table on the target side, so it is neither emptied nor filled.
const QString Catalogo = QStringLiteral("tarvo_consultas");

struct Column {
    QString name;
    QString type; // as the engine declares it, lower case
    // True when the engine keeps a counter for the column; copy then carries that counter over
    // after the rows.
    bool identity = false;
};

struct Table {
    QString name;
    std::vector<Column> columns; // those a row is written with (no generated ones)
};

// Doubles the quotes inside a name so that it stays one identifier: a"b becomes "a""b". The work
// is done on a copy because replace changes the string in place.
QString quoted(const QString& identifier)
{
    QString s = identifier;
    return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QSqlQuery exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    // Has to be set before the statement runs. The result can then only be walked with next(),
    // which is how the callers read it.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw db.dialect().error(q.lastError());
    return q;
}

std::vector<Table> tables(Database& db)
{
    std::vector<Table> out;
    if (db.engine() == Engine::SQLite) {
        // The escaped underscore makes "sqlite_" literal, so only the engine's internal tables
        // drop out. Unescaped, it would match any character and leave out a table called sqlitexyz
        // as well.
        QSqlQuery t = exec(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                              "'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                              "ORDER BY name"));
        QStringList sql;
        while (t.next()) {
            out.push_back({t.value(0).toString(), {}});
            sql << t.value(1).toString();
        }
        // sql[i] is the CREATE statement of out[i]; both lists were filled in the same loop and
        // must keep the same order.
        for (qsizetype i = 0; i < sql.size(); ++i) {
            Table& table = out[size_t(i)];
            // Only AUTOINCREMENT keys have a counter of their own (sqlite_sequence).
            const bool counted = sql[i].contains(u"AUTOINCREMENT", Qt::CaseInsensitive);
            QSqlQuery c =
                exec(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(table.name)));
            while (c.next()) {
                // hidden: 0 an ordinary column, 2 and 3 generated ones.
                if (c.value(6).toInt() != 0)
                    continue;
                const QString type = c.value(2).toString().toLower();
                // Value 5 is the column's place in the primary key, 1 for the first. AUTOINCREMENT
                // is allowed only on a single INTEGER PRIMARY KEY, so no more than one column of a
                // table is marked.
                const bool key = counted && c.value(5).toInt() == 1 && type == u"integer";
                table.columns.push_back({c.value(1).toString(), type, key});
            }
        }
    } else {
        QSqlQuery t = exec(db, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = current_schema() AND "
                                              "table_type = 'BASE TABLE' ORDER BY table_name"));
        while (t.next())
            out.push_back({t.value(0).toString(), {}});
        QSqlQuery c = exec(db, QStringLiteral("SELECT table_name, column_name, data_type, "
                                              "is_identity FROM information_schema.columns WHERE "
                                              "table_schema = current_schema() AND is_generated "
                                              "= 'NEVER' ORDER BY table_name, ordinal_position"));
        // The map points into out, so no table may be added to the vector from here on: a
        // reallocation would leave the pointers dangling. information_schema.columns lists the
        // columns of views too; they find no entry here and are dropped.
        QHash<QString, Table*> byName;
        for (Table& table : out)
            byName.insert(table.name, &table);
        while (c.next())
            if (Table* table = byName.value(c.value(0).toString()))
                table->columns.push_back({c.value(1).toString(), c.value(2).toString().toLower(),
                                          c.value(3).toString() == u"YES"});
    }
    return out;
}

// Ignores case because the two engines may spell the same name differently. The pointer leads into
// the vector passed in and is good only while that vector stays unchanged.
const Table* find(const std::vector<Table>& in, const QString& name)
{
    for (const Table& t : in)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const Column* find(const Table& in, const QString& name)
{
    for (const Column& c : in.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Gives the fewest digits that still read back as the same double, so 0.1 becomes "0.1" and no
// precision is lost on the way through text.
QString shortest(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A source value in the form the target column takes. PostgreSQL receives text, cast by the
// statement to the column's type; SQLite keeps its own forms (0/1 flags, ISO dates, money as
// a number), the ones the data layer writes.
QVariant converted(const QVariant& v, const QString& type, Engine target)
{
    // For PostgreSQL a null is typed as text, like the other values sent there, so the same CAST
    // in the statement applies to it.
    if (v.isNull() || !v.isValid())
        return target == Engine::PostgreSQL ? QVariant(QMetaType::fromType<QString>()) : QVariant();
    if (target == Engine::PostgreSQL) {
        if (v.typeId() == QMetaType::Double)
            return shortest(v.toDouble());
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return v.toString();
    }
    // From here on the target is SQLite, and the lower-case declared type picks the form. The type
    // is compared whole: a column declared numeric(10,2) would match none of these branches and go
    // over as text.
    if (type == u"boolean")
        return v.typeId() == QMetaType::QString
                   ? QVariant(v.toString() == u"t" || v.toBool() ? 1 : 0)
                   : QVariant(v.toBool() ? 1 : 0);
    if (type == u"date")
        return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    if (type == u"real" || type == u"numeric")
        return v.toDouble();
    if (type == u"integer")
        return v.toLongLong();
    // A column type that needs a form other than text must get its own branch above.
    return v.toString();
}

void clear(Database& to, const std::vector<const Table*>& targets)
{
    // PostgreSQL refuses to truncate a table that a foreign key points to unless the referencing
    // table is in the same command, so all the names go into one statement.
    if (to.engine() == Engine::PostgreSQL) {
        QStringList names;
        for (const Table* t : targets)
            names << quoted(t->name);
        // With no tables the statement would end after TRUNCATE TABLE and be a syntax error.
        if (!names.isEmpty())
            exec(to, QStringLiteral("TRUNCATE TABLE %1").arg(names.join(QStringLiteral(", "))));
        return;
    }
    for (const Table* t : targets)
        exec(to, QStringLiteral("DELETE FROM %1").arg(quoted(t->name)));
}

// Rows go in batches: one statement per row costs a round trip each on PostgreSQL.
constexpr int Lote = 200;

// Builds one INSERT with a group of markers per row: two columns and two rows on SQLite give
// VALUES (?, ?), (?, ?). The markers follow the order of target.columns, which is also the order
// in which copy collects the values.
QString insertSql(const Table& target, Engine engine, int rows)
{
    QStringList names;
    QStringList markers;
    for (const Column& c : target.columns) {
        names << quoted(c.name);
        markers << (engine == Engine::PostgreSQL ? QStringLiteral("CAST(? AS %1)").arg(c.type)
                                                 : QStringLiteral("?"));
    }
    const QString one = u'(' + markers.join(QStringLiteral(", ")) + u')';
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << one;
    // The three texts go in through a single arg call, so a % sequence inside a table or column
    // name is not taken for a placeholder.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(quoted(target.name), names.join(QStringLiteral(", ")), all.join(QStringLiteral(", ")));
}

// Writes the collected rows with one statement and prepares it again only when the number of rows
// changes. With 450 rows and a batch of 200, it is prepared for 200, run twice, then prepared for
// the last 50. values must hold rows times the column count, row after row.
void flush(Database& to, QSqlQuery& statement, int& preparedRows, const Table& target,
           const std::vector<QVariant>& values, int rows)
{
    if (rows == 0)
        return;
    if (preparedRows != rows) {
        // The caller's query starts out default-constructed, without the target's connection, so
        // it is replaced before it is prepared.
        statement = QSqlQuery(to.connection());
        if (!statement.prepare(insertSql(target, to.engine(), rows)))
            throw to.dialect().error(statement.lastError());
        preparedRows = rows;
    }
    for (int i = 0; i < int(values.size()); ++i)
        statement.bindValue(i, values[size_t(i)]);
    if (!statement.exec())
        throw to.dialect().error(statement.lastError());
}

// The largest key the identity counter of a table has given, as the source keeps it.
qlonglong counterOf(Database& from, const Table& source, const Column& key)
{
    // The higher of two numbers wins: the largest key present and the counter itself. If keys up
    // to 40 were given and 38 to 40 were deleted, the rows say 37 and the counter 40; keeping 40
    // stops old keys from being given again. An empty table has a null max, which reads as 0.
    qlonglong top = 0;
    QSqlQuery m = exec(
        from, QStringLiteral("SELECT max(%1) FROM %2").arg(quoted(key.name), quoted(source.name)));
    if (m.next())
        top = m.value(0).toLongLong();
    QSqlQuery q(from.connection());
    if (from.engine() == Engine::SQLite) {
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
        q.bindValue(0, source.name);
    } else {
        // The result is null while the sequence has not been used, which also reads as 0 and
        // leaves the maximum of the rows in force.
        q.prepare(QStringLiteral("SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(CAST(? "
                                 "AS text), CAST(? AS text)) AS regclass))"));
        q.bindValue(0, source.name);
        q.bindValue(1, key.name);
    }
    // A file without sqlite_sequence (no AUTOINCREMENT row written yet) has only the rows.
    if (q.exec() && q.next())
        top = std::max(top, q.value(0).toLongLong());
    return top;
}

// Makes the next generated key follow value. It runs after the rows are in, because on PostgreSQL
// rows inserted with explicit keys do not move the sequence.
void setCounter(Database& to, const Table& target, const Column& key, qlonglong value)
{
    QSqlQuery q(to.connection());
    if (to.engine() == Engine::PostgreSQL) {
        q.prepare(
            QStringLiteral("SELECT setval(CAST(pg_get_serial_sequence(CAST(? AS text), CAST(? "
                           "AS text)) AS regclass), CAST(? AS bigint), CAST(? AS boolean))"));
        q.bindValue(0, target.name);
        q.bindValue(1, key.name);
        // setval rejects 0 for a sequence that starts at 1, so the last argument tells whether the
        // number was already used. A value of 40 goes as (40, true) and the next key is 41; a
        // value of 0 goes as (1, false) and the next key is 1.
        q.bindValue(2, QString::number(std::max<qlonglong>(value, 1)));
        q.bindValue(3, value > 0 ? QStringLiteral("true") : QStringLiteral("false"));
        if (!q.exec())
            throw to.dialect().error(q.lastError());
        return;
    }
    if (value <= 0)
        return;
    // SQLite has no unique constraint on this table's name column, so the row is deleted before it
    // is inserted. This works whether or not the copied rows already made an entry, and leaves
    // just one.
    q.prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"));
    q.bindValue(0, target.name);
    if (!q.exec())
        throw to.dialect().error(q.lastError());
    q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
    q.bindValue(0, target.name);
    q.bindValue(1, value);
    if (!q.exec())
        throw to.dialect().error(q.lastError());
}

} // namespace

void TableCopy::copy(Database& from, Database& to)
{
    const std::vector<Table> sources = tables(from);
    const std::vector<Table> targets = tables(to);
    std::vector<const Table*> copied;
    std::vector<const Table*> origins;
    // All matching is done in this loop, before anything is deleted, so a source that does not fit
    // is refused with the target's rows still in place.
    for (const Table& t : targets) {
        if (t.name.compare(Catalogo, Qt::CaseInsensitive) == 0)
            continue;
        const Table* s = find(sources, t.name);
        if (!s)
            throw BackupError(BackupError::Foreign,
                              QStringLiteral("A tabela %1 não existe na cópia.").arg(t.name));
        for (const Column& c : t.columns)
            if (!find(*s, c.name))
                throw BackupError(BackupError::Foreign,
                                  QStringLiteral("A tabela %1 não tem a coluna %2 na cópia.")
                                      .arg(t.name, c.name));
        // copied[i] and origins[i] are the two sides of one table. Both point into the const
        // vectors above, which must outlive them.
        copied.push_back(&t);
        origins.push_back(s);
    }
    clear(to, copied);
    for (size_t i = 0; i < copied.size(); ++i) {
        const Table& target = *copied[i];
        const Table& source = *origins[i];
        // Also keeps width from being 0 in the division below.
        if (target.columns.empty())
            continue;
        QStringList names;
        // Takes the source's own spelling, since a quoted name is case-sensitive in PostgreSQL.
        // find cannot return null here: the loop above has already checked each of these columns.
        for (const Column& c : target.columns)
            names << quoted(find(source, c.name)->name);
        QSqlQuery rows(from.connection());
        rows.setForwardOnly(true);
        // Has the driver hand over exact numerics as text instead of rounding them to double;
        // converted then picks the target's form. It takes effect only for statements run after it
        // is set.
        rows.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!rows.exec(QStringLiteral("SELECT %1 FROM %2")
                           .arg(names.join(QStringLiteral(", ")), quoted(source.name))))
            throw from.dialect().error(rows.lastError());
        QSqlQuery statement;
        int preparedRows = 0;
        std::vector<QVariant> values;
        int pending = 0;
        const int width = int(target.columns.size());
        // Keeps a statement to about 900 parameters, as engines limit how many they accept. With 3
        // columns 900 / 3 is 300 and Lote caps it at 200; with 9 columns it is 100; above 900
        // columns the division gives 0 and is raised to one row.
        const int lote = std::max(1, std::min(Lote, 900 / width));
        while (rows.next()) {
            for (int c = 0; c < width; ++c)
                values.push_back(
                    converted(rows.value(c), target.columns[size_t(c)].type, to.engine()));
            if (++pending == lote) {
                flush(to, statement, preparedRows, target, values, pending);
                values.clear();
                pending = 0;
            }
        }
        // next() returns false at the end of the rows and also when reading fails. Without this
        // test a broken read would pass for a complete table.
        if (rows.lastError().isValid())
            throw from.dialect().error(rows.lastError());
        // Writes the last, partly filled batch; flush does nothing when no rows are pending.
        flush(to, statement, preparedRows, target, values, pending);
        for (const Column& key : target.columns)
            if (key.identity)
                setCounter(to, target, key, counterOf(from, source, *find(source, key.name)));
    }
}
