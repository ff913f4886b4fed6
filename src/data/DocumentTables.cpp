/*
 * Brings an older database up to the shape the document code needs, in two independent steps:
 * building nota_entrada with its indexes, and turning quantity columns into exact numerics. Both
 * needs are probed before the transaction opens, and when neither applies the function returns
 * false without writing. The steps that run share one transaction, so they take effect together at
 * the commit.
 */
#include "data/DocumentTables.h"

#include "data/Database.h"

namespace {

// Takes a DbError of whatever cause as absence, so a query that fails for another reason also
// reads as a missing table.
bool Existe(Database& base, const QString& sql)
{
    try {
        base.Abre_Consulta(sql);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

bool Alinha_Tabelas_Documentos(Database& base)
{
    const bool pg = base.engine() == Engine::PostgreSQL;
    bool mudou = false;
    // A failed probe inside the transaction would abort it on PostgreSQL: probe first.
    const bool temNotas =
        Existe(base, QStringLiteral("SELECT nota_fiscal FROM nota_entrada WHERE 1 = 0"));
    // Stays true on SQLite, so the numeric conversion below runs on PostgreSQL alone.
    bool exatos = true;
    if (pg) {
        const Rows r = base.Abre_Consulta(QStringLiteral(
            "SELECT data_type FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = 'produtos' AND column_name = 'saldo_atual'"));
        // No row, meaning no such column in the current schema, counts as exact and no ALTER is
        // tried. This one column answers for the whole list below, whose changes are committed
        // together.
        exatos = !r.found() || r.first().text(u"data_type") == u"numeric";
    }
    if (temNotas && exatos)
        return false;
    Transaction t(base);
    if (!temNotas) {
        base.Executa(pg ? QStringLiteral("CREATE TABLE nota_entrada (nota_fiscal TEXT PRIMARY KEY, "
                                         "cod_forne bigint, Data_nota DATE)")
                        : QStringLiteral("CREATE TABLE nota_entrada (nota_fiscal TEXT PRIMARY KEY, "
                                         "cod_forne INTEGER, Data_nota DATE) WITHOUT ROWID"));
        // The number is the primary key, so the stored lines are folded to one row per invoice.
        // Where lines of one invoice disagree, the lowest supplier code and the earliest date win.
        base.Executa(QStringLiteral(
            "INSERT INTO nota_entrada (nota_fiscal, cod_forne, Data_nota) SELECT nota_fiscal, "
            "MIN(cod_forne), MIN(Data_nota) FROM estoque_entrada WHERE nota_fiscal IS NOT NULL "
            "GROUP BY nota_fiscal"));
        // Only texts of 1 to 18 digits are indexed, so the cast always fits a 64-bit integer,
        // which holds any 18-digit number. SQLite needs the separate test for '' because an empty
        // text contains no non-digit and would pass the GLOB.
        base.Executa(pg ? QStringLiteral("CREATE INDEX IF NOT EXISTS estoque_entrada_numero ON "
                                         "estoque_entrada ((CAST(nota_fiscal AS bigint))) WHERE "
                                         "nota_fiscal ~ '^[0-9]{1,18}$'")
                        : QStringLiteral("CREATE INDEX IF NOT EXISTS estoque_entrada_numero ON "
                                         "estoque_entrada (CAST(nota_fiscal AS INTEGER)) WHERE "
                                         "nota_fiscal <> '' AND nota_fiscal NOT GLOB '*[^0-9]*' "
                                         "AND length(nota_fiscal) <= 18"));
        for (const char* indice : {"estoque_entrada_produto ON estoque_entrada (cod_produto)",
                                   "movimento_material ON movimento (Cod_Mat_ID)",
                                   "movimento_aberto ON movimento (id) WHERE devolvido = FALSE",
                                   "defeituosos_material ON defeituosos (Cod_Mat_ID)"})
            base.Executa(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(indice));
        mudou = true;
    }
    if (!exatos) {
        for (const char* coluna :
             {"produtos ALTER COLUMN Saldo_Atual TYPE numeric(15,3), ALTER COLUMN Saldo_Min TYPE "
              "numeric(15,3), ALTER COLUMN Saldo_Base TYPE numeric(15,3)",
              "estoque_entrada ALTER COLUMN quantidade TYPE numeric(15,3)",
              "movimento ALTER COLUMN qtd TYPE numeric(15,3)",
              "solicitacao ALTER COLUMN qtd TYPE numeric(15,3)",
              "Pedidos_Compra ALTER COLUMN QUANTIDADE TYPE numeric(15,3)"})
            base.Executa(QStringLiteral("ALTER TABLE ") + QLatin1String(coluna));
        mudou = true;
    }
    t.commit();
    return mudou;
}
