/*
 * Runs the SQL scripts that make the stock ledger, with the order-table script chosen by engine,
 * and brings an older data file up to them. Alinha_Livro_Estoque tells the file's state from two
 * probes: no ledger means full creation with opening rows, a ledger without its order table means
 * only that table is added, and both present means no change.
 */
#include "data/LedgerTables.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"
#include "data/Stock.h"
#include "data/StockIndex.h"

#include <QFile>

namespace {

void roda(Database& base, const QString& recurso)
{
    QFile f(recurso);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("3024"), QStringLiteral("Esquema não encontrado."));
    for (const QString& sql : Schema::comandos(QString::fromUtf8(f.readAll())))
        base.Executa(sql);
}

void criaOrdem(Database& base)
{
    roda(base, base.engine() == Engine::SQLite
                   ? QStringLiteral(":/tarvo/sql/ledger_order_sqlite.sql")
                   : QStringLiteral(":/tarvo/sql/ledger_order_postgres.sql"));
}

// A failed probe inside a transaction would abort it on PostgreSQL: probe first.
bool existe(Database& base, const QString& sonda)
{
    // A DbError of any kind counts as absence, not just a missing table.
    try {
        base.Abre_Consulta(sonda);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

void Cria_Livro_Estoque(Database& base)
{
    roda(base, base.dialect().ledgerResource());
    criaOrdem(base);
}

bool Alinha_Livro_Estoque(Database& base)
{
    if (!existe(base, QStringLiteral("SELECT id FROM livro_estoque WHERE 1 = 0"))) {
        Transaction t(base);
        Cria_Livro_Estoque(base);
        // Each opening row moves the whole balance, so a Saldo_Atual of 12.5 gives 12.5 in both
        // quantidade and saldo_apos, and a null one gives 0 in both.
        base.Executa(
            QStringLiteral("INSERT INTO livro_estoque (quando, Cod_user, cod_mat, quantidade, "
                           "tipo, saldo_apos) SELECT :quando, NULL, COD_MAT, "
                           "ROUND(COALESCE(Saldo_Atual, 0), 3), :tipo, "
                           "ROUND(COALESCE(Saldo_Atual, 0), 3) FROM produtos ORDER BY COD_MAT"),
            {{QStringLiteral("quando"), Momento_Livro(base.agora())},
             {QStringLiteral("tipo"), Codigo_Lancamento(Lancamento::Abertura)}});
        // Runs after the opening rows are in, as the order table is filled from the ledger.
        Indexa_Livro(base);
        t.commit();
        return true;
    }
    if (existe(base, QStringLiteral("SELECT ate FROM livro_estoque_indexado WHERE 1 = 0")))
        return false;
    // A ledger indexed by material in its own table: the order table takes its place on SQLite.
    Transaction t(base);
    criaOrdem(base);
    Indexa_Livro(base);
    if (base.engine() == Engine::SQLite)
        base.Executa(QStringLiteral("DROP INDEX IF EXISTS livro_estoque_material"));
    t.commit();
    return true;
}
