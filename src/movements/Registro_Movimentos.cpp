/*
 * Hands the screen service five document screens, pairing each class with a string spelled like
 * it. The compiler does not tie the two together, so renaming a class means checking its string as
 * well.
 */
#include "movements/Registro_Movimentos.h"

#include "movements/Frm_Estoque_Entrada.h"
#include "movements/Frm_Materiais_Defeito.h"
#include "movements/Frm_Pedido_Material.h"
#include "movements/Frm_Retirada.h"
#include "movements/Frm_Solicitacao_Interna.h"
#include "shell/Services.h"

#include <QDialog>

void Registra_Movimentos(ScreenService& screens)
{
    Registra<Frm_Estoque_Entrada>(screens, QStringLiteral("Frm_Estoque_Entrada"));
    Registra<Frm_Retirada>(screens, QStringLiteral("Frm_Retirada"));
    Registra<Frm_Solicitacao_Interna>(screens, QStringLiteral("Frm_Solicitacao_Interna"));
    Registra<Frm_Materiais_Defeito>(screens, QStringLiteral("Frm_Materiais_Defeito"));
    Registra<Frm_Pedido_Material>(screens, QStringLiteral("Frm_Pedido_Material"));
}
