#include "help/Frm_dicas.h"
#include "ui_Frm_dicas.h"

#include "shell/Fucoes.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/KeyPreview.h"

Frm_dicas::Frm_dicas(Variaveis& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx), ui(std::make_unique<Ui::Frm_dicas>())
{
    ui->setupUi(this);
    ui->cmdSalvar->setRole(PictureButton::Salvar);
    ui->cmdCancelar->setRole(PictureButton::Cancelar);
    ui->cmdExcluir->setRole(PictureButton::Excluir);
    ui->cmdSair->setRole(PictureButton::Sair);
    // Samples only: they show the picture and the tooltip, and take no focus.
    for (PictureButton* amostra : {ui->cmdSalvar, ui->cmdCancelar, ui->cmdExcluir, ui->cmdSair})
        amostra->setFocusPolicy(Qt::NoFocus);
    auto* teclas = new KeyPreview(this);
    teclas->on(Qt::Key_Escape, [this] { reject(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    Startup::Ponteiro_Normal();
    Protegido(ctx_, [this] {
        const Rows dicas = ctx_.Base->Abre_Consulta(QStringLiteral("SELECT * FROM tab_dicas"));
        if (dicas.found())
            ui->chkLoadTipsAtStartup->setChecked(!dicas.first().value(u"proxima").toBool());
    });
    adjustSize();
    setFixedSize(size());
    Centraliza_Form(this);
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
