#pragma once

#include "shell/Variaveis.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <type_traits>

class DateBox;
class QWidget;

// A field that must be filled before a save: when vazio, the message is shown (icon
// and title as given; an empty title is the program's), the focus goes to the field
// with Foco_Seguro, and the save is refused.
struct Obrigatorio {
    QWidget* campo;
    bool vazio;
    QString mensagem;
    MessageService::Icon icone = MessageService::Information;
    QString titulo = {};
};

// Checks the rules in order and stops at the first empty field:
//     if (!Confere_Obrigatorios(ctx_, {{ui->Txt_Nome, Vazio(ui->Txt_Nome),
//                                       QStringLiteral("Favor preencher ...")}}))
//         return;
// Returns true when every field is filled.
bool Confere_Obrigatorios(Variaveis& ctx, std::initializer_list<Obrigatorio> regras);
// A date box left with an impossible date ("31/02/2026", "1/2/26"): "Data inválida !!!"
// (exclamation), the focus back on it with its text selected. True when the box is
// empty or holds a real date.
bool Confere_Data(Variaveis& ctx, DateBox* campo);
// The field's text (Texto) is empty or blank.
bool Vazio(const QWidget* campo);

// After a good save on a screen with a list of its records: the list read again
// (monta, inside Protegido), every field cleared (Limpa_Form), the focus on primeiro.
void Recomeca(Variaveis& ctx, QWidget& tela, const std::function<void()>& monta, QWidget* primeiro);

// Runs a save: the work inside one transaction on ctx.Base, committed when it ends
// normally. A deadlock or a lock the engine could not get runs the work again whole
// (Em_Transacao), so the work changes nothing outside the database. A DbError that
// remains rolls everything back and is shown with its number and message under the
// program's title (Protegido); the screen keeps what the user typed. Work that returns
// bool commits only when it returns true (false: refused, rolled back, nothing shown).
// Returns true when the work was committed.
//     if (!Grava(ctx_, [&] { ctx_.Base->Consulta_Nomeada(..., Run::Action); }))
//         return;
template <class F> bool Grava(Variaveis& ctx, F&& work)
{
    bool gravou = false;
    Protegido(ctx, [&] {
        if constexpr (std::is_same_v<std::invoke_result_t<F&>, bool>) {
            gravou = Em_Transacao(*ctx.Base, work);
        } else {
            Em_Transacao(*ctx.Base, work);
            gravou = true;
        }
    });
    return gravou;
}
