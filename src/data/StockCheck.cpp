#include "data/StockCheck.h"

#include "data/Database.h"

Rows Saldos_Divergentes(Database& base)
{
    // Quantities are binary fractions; a difference below a thousandth is rounding.
    return base.Abre_Consulta(QStringLiteral(
        "SELECT COD_MAT, descricao, Saldo_Atual, Saldo_Esperado FROM ("
        " SELECT p.COD_MAT, p.descricao, COALESCE(p.Saldo_Atual, 0) AS Saldo_Atual,"
        "  COALESCE(p.Saldo_Base, 0)"
        "  + COALESCE((SELECT SUM(e.quantidade) FROM estoque_entrada e WHERE e.cod_produto = "
        "p.COD_MAT), 0)"
        "  - COALESCE((SELECT SUM(m.qtd) FROM movimento m WHERE m.Cod_Mat_ID = p.COD_MAT AND "
        "m.devolvido = FALSE), 0)"
        "  - (SELECT COUNT(*) FROM defeituosos d WHERE d.Cod_Mat_ID = p.COD_MAT) AS Saldo_Esperado"
        " FROM produtos p) s "
        "WHERE ABS(Saldo_Atual - Saldo_Esperado) > 0.0005 ORDER BY COD_MAT"));
}
