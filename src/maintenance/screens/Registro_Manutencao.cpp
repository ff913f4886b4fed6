#include "maintenance/screens/Registro_Manutencao.h"

#include "maintenance/screens/Frm_Back_UP.h"
#include "maintenance/screens/Frm_Restore.h"
#include "shell/Services.h"

#include <QDialog>

void Registra_Manutencao(ScreenService& screens)
{
    screens.registerScreen(QStringLiteral("Frm_Back_UP"),
                           [](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
                               return std::make_unique<Frm_Back_UP>(ctx, parent);
                           });
    screens.registerScreen(QStringLiteral("Frm_Restore"),
                           [](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
                               return std::make_unique<Frm_Restore>(ctx, parent);
                           });
}
