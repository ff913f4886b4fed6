#include "help/Registro_Ajuda.h"

#include "help/Frm_dicas.h"
#include "shell/Services.h"

#include <QDialog>

void Registra_Ajuda(ScreenService& screens)
{
    screens.registerScreen(QStringLiteral("Frm_dicas"),
                           [](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
                               return std::make_unique<Frm_dicas>(ctx, parent);
                           });
}
