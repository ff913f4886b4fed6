#include "copy/Tables.h"

#include "copy/Sql.h"

#include "data/Database.h"
#include "data/Dialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString quoted(const QString& identifier)
{
    QString s = identifier;
    return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

std::vector<TableLayout> postgresTables(Database& db)
{
    std::vector<TableLayout> out;
    // The order by table keeps a table's columns together, which the loop relies on to start a new
    // layout when the name changes, and the ordinal position keeps the columns in declared order.
    QSqlQuery q = runSql(
        db, QStringLiteral(
                "SELECT c.table_name, c.column_name, c.udt_name, c.is_generated, c.is_identity, "
                "c.numeric_scale FROM information_schema.columns c JOIN information_schema.tables "
                "t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE' "
                "ORDER BY c.table_name, c.ordinal_position"));
    while (q.next()) {
        const QString tabela = q.value(0).toString();
        // Done before the check for generated columns, so a table made of nothing else is still
        // listed, with no columns.
        if (out.empty() || out.back().table != tabela)
            out.push_back(TableLayout{tabela, {}, {}});
        if (q.value(3).toString() == u"ALWAYS")
            continue; // generated from the other columns
        const QString coluna = q.value(1).toString();
        const QString tipo = q.value(2).toString();
        Column c{coluna, tipo, kindOf(tipo, true)};
        // numeric(12,2) gives a scale of 2. A numeric declared without precision has a null scale
        // here, and the column keeps its default.
        if (c.kind == Kind::Number && !q.isNull(5))
            c.scale = q.value(5).toInt();
        // A float4 holds 32 bits, and the writer formats its values at that width.
        if (tipo == u"float4")
            c.bits = 32;
        out.back().columns.push_back(c);
        // PostgreSQL allows one identity column per table, so this is set at most once for each
        // layout.
        if (q.value(4).toString() == u"YES")
            out.back().counter = coluna;
    }
    return out;
}

std::vector<TableLayout> sqliteTables(Database& db)
{
    // The underscore is a wildcard in LIKE; escaped, it excludes SQLite's own tables, such as
    // sqlite_sequence, but not a table named sqlitedata.
    QSqlQuery tabelas =
        runSql(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                  "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    std::vector<std::pair<QString, bool>> lista;
    while (tabelas.next())
        // Only AUTOINCREMENT keys have a counter of their own (sqlite_sequence).
        lista.emplace_back(tabelas.value(0).toString(), tabelas.value(1).toString().contains(
                                                            u"AUTOINCREMENT", Qt::CaseInsensitive));
    std::vector<TableLayout> out;
    for (const auto& [tabela, autoincremento] : lista) {
        TableLayout l{tabela, {}, {}};
        QSqlQuery c = runSql(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(tabela)));
        while (c.next()) {
            // hidden: 0 an ordinary column, 2 and 3 generated ones.
            const int oculta = c.value(6).toInt();
            // Generated columns, virtual or stored, are computed by SQLite from the others.
            if (oculta == 2 || oculta == 3)
                continue;
            const QString coluna = c.value(1).toString();
            const QString tipo = c.value(2).toString();
            l.columns.push_back(Column{coluna, tipo, kindOf(tipo, false)});
            // Field 5 is the column's place in the primary key, counted from 1, and 0 outside it.
            // AUTOINCREMENT is allowed only on a single-column key, so place 1 is the counter.
            if (autoincremento && c.value(5).toInt() == 1)
                l.counter = coluna;
        }
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace

// The names are joined unquoted, in the order of columns, which is the order the readers and
// writers count by.
QString TableLayout::columnList() const
{
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

// The pointer leads into this layout's own vector and is valid while the layout lives and its
// columns do not change.
const Column* TableLayout::column(const QString& name) const
{
    for (const Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::vector<TableLayout> discoverTables(Database& db)
{
    return db.engine() == Engine::PostgreSQL ? postgresTables(db) : sqliteTables(db);
}

// Returns its own argument, so a check can sit inside a larger expression; the reference lives no
// longer than the string passed in. For example, order_items passes, while "order items" and
// 2items throw.
const QString& simpleName(const QString& name)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ok.match(name).hasMatch())
        throw DbError(QStringLiteral("3000"),
                      QStringLiteral("Nome inesperado no esquema: %1").arg(name));
    return name;
}
