#include "help/Frm_dicas.h"
#include "ui_Frm_dicas.h"

#include "data/Lookups.h"
#include "shell/Fucoes.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/WaitCursor.h"

Frm_dicas::Frm_dicas(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_dicas>())
{
    ui->setupUi(this);
    ui->cmdSalvar->setRole(PictureButton::Salvar);
    ui->cmdCancelar->setRole(PictureButton::Cancelar);
    ui->cmdExcluir->setRole(PictureButton::Excluir);
    ui->cmdSair->setRole(PictureButton::Sair);
    // Samples only: they show the picture and the tooltip, and take no focus.
    for (PictureButton* amostra : {ui->cmdSalvar, ui->cmdCancelar, ui->cmdExcluir, ui->cmdSair})
        amostra->setFocusPolicy(Qt::NoFocus);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    WaitCursor::Normal();
    Protegido(ctx_, [this] {
        if (const auto proxima = Dicas_Proxima(*ctx_.Base))
            ui->chkLoadTipsAtStartup->setChecked(!*proxima);
    });
    // Enter presses OK: the window has nothing else to move on to, and the box is Space's.
    Monta_Tela(*this, {.keys = {{Qt::Key_Return, [this] { ui->cmdOK->click(); }}}});
}

Frm_dicas::~Frm_dicas() = default;

void Frm_dicas::done(int resultado)
{
    Protegido(ctx_, [this] {
        ctx_.Base->Consulta_Nomeada(
            QStringLiteral("SP_ATUALIZA_DICA"),
            {{QStringLiteral("Pcod"), !ui->chkLoadTipsAtStartup->isChecked()}}, Run::Action);
    });
    QDialog::done(resultado);
}
