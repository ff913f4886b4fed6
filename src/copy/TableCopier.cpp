/*
 * Copies tables between two databases and reports what was copied. The layouts are checked first,
 * then the target is emptied, and each table in turn goes through a reader, the canonical form of
 * its values and the writer of the target's engine. The same canonical text feeds the checksum and
 * the writer, and the target's sum is taken afterwards for the comparison. No transaction is
 * opened or committed here, so undoing a partial copy is up to the caller.
 */
#include "copy/TableCopier.h"

#include "copy/Checksum.h"
#include "copy/Counters.h"
#include "copy/PostgresWriter.h"
#include "copy/SourceRows.h"
#include "copy/Sql.h"
#include "copy/SqliteWriter.h"
#include "copy/Tables.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

// The base class is initialised before the members, so the message is built from t and c before
// they are moved away.
MissingInSource::MissingInSource(QString t, QString c)
    : DbError(QStringLiteral("3265"),
              c.isEmpty() ? QStringLiteral("A tabela %1 não existe na origem.").arg(t)
                          : QStringLiteral("A tabela %1 não tem a coluna %2 na origem.").arg(t, c)),
      table(std::move(t)), column(std::move(c))
{
}

namespace {

const QString Catalogo = QStringLiteral("tarvo_consultas");

// Takes the table name straight into the SQL, so callers must pass one that simpleName accepted.
qint64 rowCount(Database& db, const QString& table)
{
    QSqlQuery q = runSql(db, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool kept(const QString& table, const TableCopier::Options& options)
{
    // Case is ignored because the two engines may report the same name in different spellings.
    return table.compare(Catalogo, Qt::CaseInsensitive) == 0 ||
           options.kept.contains(table, Qt::CaseInsensitive);
}

// The target's tables to fill, each checked against the source.
std::vector<TableLayout> tablesToCopy(Database& from, Database& to,
                                      const TableCopier::Options& options)
{
    // Read once and searched in memory for each target table.
    const std::vector<TableLayout> sources = discoverTables(from);
    auto source = [&](const QString& name) -> const TableLayout* {
        for (const TableLayout& t : sources)
            if (t.table.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    };
    std::vector<TableLayout> out;
    for (TableLayout& t : discoverTables(to)) {
        if (kept(t.table, options))
            continue;
        // Table and column names go unquoted into the statements of the copy, so an unusual one is
        // refused here, before any SQL is built from it.
        simpleName(t.table);
        const TableLayout* s = source(t.table);
        if (!s)
            throw MissingInSource(t.table, QString());
        for (const Column& c : t.columns) {
            simpleName(c.name);
            // The search goes from target to source: a column that exists only in the source is
            // left out without an error, one that exists only in the target stops the copy.
            if (!s->column(c.name))
                throw MissingInSource(t.table, c.name);
        }
        // Moved last, since the checks above still read t.
        out.push_back(std::move(t));
    }
    return out;
}

// Only tables with rows are emptied: a table whose triggers refuse deletions (an append-only
// ledger) is then copied into as long as it is empty. PostgreSQL's TRUNCATE fires no row
// triggers and empties tables tied by foreign keys together.
void clear(Database& to, const std::vector<TableLayout>& tables)
{
    if (to.engine() == Engine::PostgreSQL) {
        QStringList names;
        for (const TableLayout& t : tables)
            names << t.table;
        // One statement names the whole list, because PostgreSQL refuses to truncate a table that
        // is referenced from a table outside the statement.
        if (!names.isEmpty())
            runSql(to, QStringLiteral("TRUNCATE TABLE %1").arg(names.join(QStringLiteral(", "))));
        return;
    }
    for (const TableLayout& t : tables)
        if (runSql(to, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(t.table)).next())
            runSql(to, QStringLiteral("DELETE FROM %1").arg(t.table));
}

// Copies every row of rows into writer, adding each to the checksum when there is one.
template <typename Writer>
void copyRows(SourceRows& rows, Writer& writer, const std::vector<Column>& columns, Checksum* soma,
              CopiedTable& out)
{
    // Both buffers live outside the loop so that their memory is reused from row to row.
    std::string linha;
    std::string texto;
    while (rows.next()) {
        linha.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            const Value v = rows.value(int(i));
            texto.clear();
            bool arredondado = false;
            // Brings the value to the text form that does not depend on the engine it came from,
            // and tells whether decimals were lost.
            const Form form = canonical(v, columns[i], texto, &arredondado);
            out.rounded += arredondado;
            if (soma)
                addCanonical(linha, form, columns[i].kind, texto);
            // The text is valid until the next column clears it, so the writer must take what it
            // needs during this call.
            writer.add(i, v, form, texto);
        }
        writer.endRow();
        if (soma)
            soma->add(linha);
        ++out.sourceRows;
    }
    // Rows may still be waiting in the writer's buffer, and a refusal by PostgreSQL may first show
    // here.
    writer.flush();
}

void copyTable(Database& from, Database& to, const TableLayout& t, bool compare, CopiedTable& out)
{
    // The inner block closes the reader and the writer before the target is summed.
    Checksum soma;
    {
        // The target's column list shapes the SELECT, so index i means the same column in the
        // reader, the checksum and the writer.
        const auto origem =
            rowsOf(from, QStringLiteral("SELECT %1 FROM %2").arg(t.columnList(), t.table),
                   int(t.columns.size()));
        if (to.engine() == Engine::PostgreSQL) {
            PostgresWriter gravar(to, t.table, t.columns);
            copyRows(*origem, gravar, t.columns, compare ? &soma : nullptr, out);
        } else {
            SqliteWriter gravar(to, t.table, t.columns);
            copyRows(*origem, gravar, t.columns, compare ? &soma : nullptr, out);
        }
    }
    // With no comparison the target's count is taken from the source and both sums stay empty, so
    // same() holds by construction.
    if (!compare) {
        out.targetRows = out.sourceRows;
        return;
    }
    out.sourceSum = soma.text();
    // The target is read back for its count and sum instead of trusting what was sent.
    const TableSum destino = targetSum(to, t);
    out.targetRows = destino.rows;
    out.targetSum = destino.sum;
}

} // namespace

std::vector<CopiedTable> TableCopier::plan(Database& from, const Options& options)
{
    std::vector<CopiedTable> out;
    for (const TableLayout& t : discoverTables(from)) {
        if (kept(t.table, options))
            continue;
        CopiedTable tabela;
        tabela.name = t.table;
        // The name is checked here as well, since it comes from the source's catalogue and has not
        // passed through tablesToCopy.
        tabela.sourceRows = rowCount(from, simpleName(t.table));
        out.push_back(tabela);
    }
    return out;
}

std::vector<CopiedTable> TableCopier::copy(Database& from, Database& to, const Options& options)
{
    // The whole list is checked before clear runs, so a missing table or column throws while the
    // target's rows are still there.
    const std::vector<TableLayout> tables = tablesToCopy(from, to, options);
    clear(to, tables);
    std::vector<CopiedTable> out;
    for (const TableLayout& t : tables) {
        CopiedTable tabela;
        tabela.name = t.table;
        if (!t.columns.empty())
            copyTable(from, to, t, options.compare, tabela);
        // Runs after the rows are in, because it looks for their largest code.
        restoreCounter(from, to, t);
        if (options.note)
            options.note(QStringLiteral("%1: %2 linha(s)").arg(t.table).arg(tabela.sourceRows));
        out.push_back(tabela);
    }
    return out;
}
