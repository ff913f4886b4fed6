/*
 * Opens one of three list reports, each from its own button, through the screen service.
 */
#include "reports/screens/Frm_Rels.h"
#include "ui_Frm_Rels.h"

#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"

Frm_Rels::Frm_Rels(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Rels>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Rels"));
    // These names must match those given to Registra_Relatorios() to the letter, small "f"
    // included.
    const std::pair<QPushButton*, QString> botoes[] = {
        {ui->Command4, QStringLiteral("Dr_Produtos")},
        {ui->Command1, QStringLiteral("Dr_funcionarios")},
        {ui->Command3, QStringLiteral("Dr_Fornecedores")},
    };
    // Each lambda copies its name, since botoes is gone by the time of a click.
    for (const auto& [botao, relatorio] : botoes)
        connect(botao, &QPushButton::clicked, this,
                [this, relatorio = relatorio] { ctx_.screens->open(relatorio, ctx_, this); });
    Monta_Tela(*this, {.enterAsTab = false});
}

Frm_Rels::~Frm_Rels() = default;
