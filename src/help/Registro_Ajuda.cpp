#include "help/Registro_Ajuda.h"

#include "shell/Services.h"

void Registra_Ajuda(ScreenService& screens)
{
    (void)screens;
}
