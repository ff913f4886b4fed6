#include "movements/Registro_Movimentos.h"

#include "shell/Services.h"

#include <QDialog>

namespace {

template <class T> void Registra(ScreenService& screens, const QString& nome)
{
    screens.registerScreen(nome, [](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<T>(ctx, parent);
    });
}

} // namespace

void Registra_Movimentos(ScreenService& screens)
{
    (void)screens;
}
