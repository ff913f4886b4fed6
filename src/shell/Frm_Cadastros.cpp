/*
 * Wires four buttons to their registry screens, each opened by name through
 * Frm_Principal::Abre_Tela with this dialog as the parent.
 */
#include "shell/Frm_Cadastros.h"
#include "ui_Frm_Cadastros.h"

#include "shell/Frm_Principal.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"

Frm_Cadastros::Frm_Cadastros(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Cadastros>())
{
    ui->setupUi(this);
    const std::pair<QPushButton*, QString> botoes[] = {
        {ui->cmdMaterial, QStringLiteral("Frm_Produtos")},
        {ui->cmdFuncionario, QStringLiteral("Frm_Func")},
        {ui->cmdFornecedor, QStringLiteral("Frm_Fornecedor")},
        {ui->cmdCategoria, QStringLiteral("Frm_Categoria")},
    };
    // botoes ends with the constructor, so each lambda keeps its own copy of the screen name for
    // later clicks.
    for (const auto& [botao, tela] : botoes)
        connect(botao, &QPushButton::clicked, this,
                [this, tela = tela] { Frm_Principal::Abre_Tela(ctx_, tela, this); });
    Monta_Tela(*this, {.enterAsTab = false});
}

Frm_Cadastros::~Frm_Cadastros() = default;
