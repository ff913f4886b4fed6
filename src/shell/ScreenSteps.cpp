/*
 * Steps that screens repeat around a save: checking required fields and dates, and starting over
 * afterwards. Each failed check shows one message, returns focus to the field and gives false.
 */
#include "shell/ScreenSteps.h"

#include "shell/Fucoes.h"
#include "toolkit/DateBox.h"

#include <QLineEdit>

bool Confere_Obrigatorios(Variaveis& ctx, std::initializer_list<Obrigatorio> regras)
{
    for (const Obrigatorio& r : regras) {
        // vazio was worked out when the caller built the list, so it is not read again here.
        if (!r.vazio)
            continue;
        ctx.MsgBox(r.mensagem, r.icone, MessageService::Ok, r.titulo);
        Foco_Seguro(r.campo);
        return false;
    }
    return true;
}

void Recomeca(Variaveis& ctx, QWidget& tela, const std::function<void()>& monta, QWidget* primeiro)
{
    Protegido(ctx, monta);
    Limpa_Form(&tela);
    Foco_Seguro(primeiro);
}

bool Confere_Data(Variaveis& ctx, DateBox* campo)
{
    if (!campo || campo->valid())
        return true;
    ctx.MsgBox(QStringLiteral("Data inválida !!!"), MessageService::Exclamation);
    Foco_Seguro(campo);
    // With the text selected, the next keystroke replaces the bad date.
    campo->editor()->selectAll();
    return false;
}

bool Vazio(const QWidget* campo)
{
    return Texto(campo).trimmed().isEmpty();
}
