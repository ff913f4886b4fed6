/*
 * Ties each dialog class to a text key spelled like the class name; renaming a class leaves its
 * key unchanged.
 */
#include "help/Registro_Ajuda.h"

#include "help/Frm_Sobre.h"
#include "help/Frm_Sugestao.h"
#include "help/Frm_dicas.h"
#include "shell/Services.h"

#include <QDialog>

void Registra_Ajuda(ScreenService& screens)
{
    Registra<Frm_dicas>(screens, QStringLiteral("Frm_dicas"));
    Registra<Frm_Sugestao>(screens, QStringLiteral("Frm_Sugestao"));
    Registra<Frm_Sobre>(screens, QStringLiteral("Frm_Sobre"));
}
