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
