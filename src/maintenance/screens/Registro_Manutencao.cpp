/*
 * Ties each maintenance dialog type to the text name under which the screen service gets it.
 */
#include "maintenance/screens/Registro_Manutencao.h"

#include "maintenance/screens/Frm_Back_UP.h"
#include "maintenance/screens/Frm_Restore.h"
#include "shell/Services.h"

#include <QDialog>

void Registra_Manutencao(ScreenService& screens)
{
    Registra<Frm_Back_UP>(screens, QStringLiteral("Frm_Back_UP"));
    Registra<Frm_Restore>(screens, QStringLiteral("Frm_Restore"));
}
