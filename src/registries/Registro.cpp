#include "registries/Registro.h"

#include "shell/Services.h"

void Registra_Cadastros(ScreenService& screens)
{
    (void)screens;
}
