#include "shell/ScreenSteps.h"

#include "shell/Fucoes.h"

bool Confere_Obrigatorios(Variaveis& ctx, std::initializer_list<Obrigatorio> regras)
{
    for (const Obrigatorio& r : regras) {
        if (!r.vazio)
            continue;
        ctx.MsgBox(r.mensagem, r.icone, MessageService::Ok, r.titulo);
        Foco_Seguro(r.campo);
        return false;
    }
    return true;
}

bool Vazio(const QWidget* campo)
{
    return Texto(campo).trimmed().isEmpty();
}
