#include "data/StockCheck.h"

#include "data/Database.h"
#include "data/DbError.h"

Rows Saldos_Divergentes(Database& base)
{
    // Quantities are exact thousandths on both engines (numeric on PostgreSQL, rounded
    // by every write on SQLite); both sides are rounded to the thousandth and compared
    // exactly, so a difference of 0,001 is a divergence.
    return base.Abre_Consulta(QStringLiteral(
        "SELECT COD_MAT, descricao, Saldo_Atual, Saldo_Esperado FROM ("
        " SELECT p.COD_MAT, p.descricao, ROUND(COALESCE(p.Saldo_Atual, 0), 3) AS Saldo_Atual,"
        "  ROUND(COALESCE(p.Saldo_Base, 0)"
        "  + COALESCE((SELECT SUM(e.quantidade) FROM estoque_entrada e WHERE e.cod_produto = "
        "p.COD_MAT), 0)"
        "  - COALESCE((SELECT SUM(m.qtd) FROM movimento m WHERE m.Cod_Mat_ID = p.COD_MAT AND "
        "m.devolvido = FALSE), 0)"
        "  - (SELECT COUNT(*) FROM defeituosos d WHERE d.Cod_Mat_ID = p.COD_MAT), 3) AS "
        "Saldo_Esperado"
        " FROM produtos p) s "
        "WHERE Saldo_Atual <> Saldo_Esperado ORDER BY COD_MAT"));
}

QStringList Confere_Saldos(Database& base)
{
    QStringList problemas;
    try {
        const Rows r = Saldos_Divergentes(base);
        for (const auto row : r)
            problemas << QStringLiteral("saldo do material %1 (%2) é %3; os documentos dão %4")
                             .arg(row.text(u"COD_MAT"), row.text(u"descricao"),
                                  row.text(u"Saldo_Atual"), row.text(u"Saldo_Esperado"));
    } catch (const DbError& e) {
        problemas << QStringLiteral("saldos não conferidos: %1").arg(e.texto());
    }
    return problemas;
}

Rows Livro_Divergente(Database& base)
{
    // The last row is the one with the largest id: each material's rows are appended in the
    // order its balance changed (its row is locked by the change).
    return base.Abre_Consulta(QStringLiteral(
        "SELECT COD_MAT, descricao, Saldo_Atual, Ultimo_Saldo, Soma_Livro FROM ("
        " SELECT p.COD_MAT, p.descricao, ROUND(COALESCE(p.Saldo_Atual, 0), 3) AS Saldo_Atual,"
        "  COALESCE((SELECT l.saldo_apos FROM livro_estoque l WHERE l.cod_mat = p.COD_MAT"
        "   ORDER BY l.id DESC LIMIT 1), 0) AS Ultimo_Saldo,"
        "  ROUND(COALESCE((SELECT SUM(l.quantidade) FROM livro_estoque l"
        "   WHERE l.cod_mat = p.COD_MAT), 0), 3) AS Soma_Livro"
        " FROM produtos p) s "
        "WHERE Saldo_Atual <> Ultimo_Saldo OR Saldo_Atual <> Soma_Livro ORDER BY COD_MAT"));
}

QStringList Confere_Livro(Database& base)
{
    QStringList out;
    try {
        for (const auto row : Livro_Divergente(base)) {
            const auto texto = [&](QStringView campo) {
                return row.quantity(campo).value_or(Quantity()).text();
            };
            out << QStringLiteral("saldo do material %1 (%2) é %3; o livro de estoque dá %4 "
                                  "(último saldo) e %5 (soma dos lançamentos)")
                       .arg(row.text(u"COD_MAT"), row.text(u"descricao"), texto(u"Saldo_Atual"),
                            texto(u"Ultimo_Saldo"), texto(u"Soma_Livro"));
        }
    } catch (const DbError& e) {
        out << QStringLiteral("livro de estoque não conferido: %1").arg(e.texto());
    }
    return out;
}
