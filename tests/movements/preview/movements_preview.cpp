// Shows a document screen over a demo data file, to look at it as a user does:
//   movements_preview Frm_Estoque_Entrada   (or Frm_Retirada, Frm_Solicitacao_Interna,
//                                            Frm_Materiais_Defeito, Frm_Pedido_Material)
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
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Estoque_Entrada"));
    return p.telas.open(nome, p.t.ctx, nullptr) < 0 ? 1 : 0;
}
