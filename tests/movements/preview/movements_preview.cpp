// Shows a document screen over a demo data file, to look at it as a user does:
//   movements_preview Frm_Estoque_Entrada   (or Frm_Retirada, Frm_Solicitacao_Interna,
//                                            Frm_Materiais_Defeito, Frm_Pedido_Material)
// TARVO_PREVIEW_NOTAS=N adds N invoices of ten lines each, to look at a long history.
#include "movements/Registro_Movimentos.h"
#include "registries/Registro.h"
#include "support/Preview.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p;
    Registra_Cadastros(p.telas);
    Registra_Movimentos(p.telas);
    if (const int n = qEnvironmentVariableIntValue("TARVO_PREVIEW_NOTAS"); n > 0) {
        Database& b = *p.t.ctx.Base;
        const QString serie = QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                             "i + 1 FROM n WHERE i < %1) SELECT i FROM n) s");
        b.Executa(QStringLiteral("INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, "
                                 "valor_nota, cod_produto, quantidade, Valor_Unitario, Valor) "
                                 "SELECT CAST(900000 + (i - 1) / 10 AS TEXT), (SELECT "
                                 "min(cod_forne) FROM fornecedor), '2026-01-01', 15, (SELECT "
                                 "min(COD_MAT) FROM produtos), 1, 1.5, 1.5 FROM %1")
                      .arg(serie.arg(n * 10)));
        b.Executa(QStringLiteral("INSERT INTO nota_entrada (nota_fiscal, cod_forne, Data_nota) "
                                 "SELECT CAST(899999 + i AS TEXT), (SELECT min(cod_forne) FROM "
                                 "fornecedor), '2026-01-01' FROM %1")
                      .arg(serie.arg(n)));
    }
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Estoque_Entrada"));
    return p.telas.open(nome, p.t.ctx, nullptr) < 0 ? 1 : 0;
}
