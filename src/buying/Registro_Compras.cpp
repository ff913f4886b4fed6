/*
 * Ties the replenishment and import dialogs to their names in the screen service.
 */
#include "buying/Registro_Compras.h"

#include "buying/Frm_Importa.h"
#include "buying/Frm_Reposicao.h"
#include "shell/Services.h"

void Registra_Compras(ScreenService& screens)
{
    Registra<Frm_Reposicao>(screens, QStringLiteral("Frm_Reposicao"));
    Registra<Frm_Importa>(screens, QStringLiteral("Frm_Importa"));
}
