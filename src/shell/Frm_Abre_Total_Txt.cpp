#include "shell/Frm_Abre_Total_Txt.h"
#include "ui_Frm_Abre_Total_Txt.h"

#include "data/Ini.h"
#include "data/OpenBase.h"
#include "shell/Fucoes.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/WaitCursor.h"

#include <QDir>
#include <QFileDialog>

Frm_Abre_Total_Txt::Frm_Abre_Total_Txt(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), Escolhe_Arquivo(&Frm_Abre_Total_Txt::Dialogo_Arquivo), ctx_(ctx),
      ui(std::make_unique<Ui::Frm_Abre_Total_Txt>())
{
    ui->setupUi(this);
    ui->txtArquivo->clear();
    connect(ui->cmdEscolhe, &QPushButton::clicked, this, &Frm_Abre_Total_Txt::cmdEscolhe_Click);
    ui->cmdEscolhe->setFocus();
    // Enter and Esc only: the save button's F5 is its tooltip's, not a key of this window.
    Monta_Tela(*this, {.buttons = {.salvar = ui->cmd_Atualizar,
                                   .sair = ui->BT_Sair,
                                   .onSalvar = [this] { cmd_Atualizar_Click(); }},
                       .buttonKeys = false});
}

Frm_Abre_Total_Txt::~Frm_Abre_Total_Txt() = default;

QString Frm_Abre_Total_Txt::Filtro()
{
    // A file system that tells case apart still lists Tarvo.mdb, tarvo.mdb, TARVO.MDB.
    return QStringLiteral("Base(*.mdb) ([Tt][Aa][Rr][Vv][Oo].[Mm][Dd][Bb])");
}

QString Frm_Abre_Total_Txt::Dialogo_Arquivo(QWidget* parent)
{
    QFileDialog dialogo(parent, QStringLiteral("Abre base de dados"));
    dialogo.setObjectName(QStringLiteral("digAbre"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setNameFilter(Filtro());
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setOption(QFileDialog::HideNameFilterDetails);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
}

void Frm_Abre_Total_Txt::cmdEscolhe_Click()
{
    const QString escolhido = Escolhe_Arquivo(this);
    if (!escolhido.isEmpty())
        ui->txtArquivo->setText(escolhido);
}

void Frm_Abre_Total_Txt::cmd_Atualizar_Click()
{
    // The file Abre_Base reads, whatever the case of its name (a REDE.INI copied from another
    // system); rede.ini when there is none.
    const QString rede = Arquivo_Rede(ctx_.Pasta_Programa);
    if (!Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), ui->txtArquivo->text(),
                   rede)) {
        // Ending as if it had worked would start the next time on the old file.
        ctx_.MsgBox(QStringLiteral("Não foi possível gravar o arquivo %1.\nO caminho da base de "
                                   "dados não foi alterado.")
                        .arg(QDir::toNativeSeparators(rede)),
                    MessageService::Critical);
        return;
    }
    ctx_.system->Beep();
    ctx_.system->Beep();
    ctx_.MsgBox(QStringLiteral("Arquivo salvo com Sucesso!"), MessageService::Exclamation);
    ctx_.MsgBox(QStringLiteral("Este sistema sera fechado para realizar as novas alteracoes!"),
                MessageService::Critical);
    WaitCursor::Normal();
    ctx_.system->Encerra();
    accept();
}
