/*
 * Lets the user choose where the program's data lives, a database file or a PostgreSQL server, and
 * stores that choice as one value in the network ini file. The option button decides which half of
 * the dialog is enabled and which way the save goes. A server is checked and connected to before
 * anything is written, while a file name goes straight to the ini. After a successful write the
 * program ends, since the new location applies from the next start.
 */
#include "shell/Frm_Abre_Total_Txt.h"
#include "ui_Frm_Abre_Total_Txt.h"

#include "data/DbError.h"
#include "data/Ini.h"
#include "data/Location.h"
#include "data/OpenBase.h"
#include "data/Settings.h"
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
    connect(ui->Opt_Servidor, &QRadioButton::toggled, this, [this] { Mostra_Escolha(); });
    // A workstation already on a server shows it, so that only the password need be typed.
    const QString atual = Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"),
                                 Arquivo_Rede(ctx_.Pasta_Programa));
    // Both kinds of location share one ini value, and the :// of a URL tells a server from a file
    // path. The password box is left empty, which Confere_Servidor takes as a request for the
    // password in the settings.
    if (atual.contains(QStringLiteral("://"))) {
        const Location::Servidor s = Location::servidor(atual);
        ui->Txt_Servidor->setText(s.host);
        ui->Txt_Porta->setValue(s.porta);
        ui->Txt_Banco->setText(s.banco);
        ui->Txt_Usuario->setText(s.usuario);
        ui->Opt_Servidor->setChecked(true);
    }
    // Needed besides the connection above: toggled fires only when the state changes, so a dialog
    // that opens on the file option would otherwise keep the enabled states of the .ui file.
    Mostra_Escolha();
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
    // Qt's own dialog matches the bracketed letter classes of Filtro(); a platform dialog may not.
    // The next option hides that pattern and leaves just the description visible.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setOption(QFileDialog::HideNameFilterDetails);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
}

void Frm_Abre_Total_Txt::cmdEscolhe_Click()
{
    const QString escolhido = Escolhe_Arquivo(this);
    // A cancelled dialog returns an empty path and leaves the earlier choice in place.
    if (!escolhido.isEmpty())
        ui->txtArquivo->setText(escolhido);
}

void Frm_Abre_Total_Txt::Mostra_Escolha()
{
    const bool servidor = ui->Opt_Servidor->isChecked();
    ui->txtArquivo->setEnabled(!servidor);
    ui->cmdEscolhe->setEnabled(!servidor);
    ui->Quadro_Servidor->setEnabled(servidor);
}

bool Frm_Abre_Total_Txt::Confere_Servidor(QString* caminho)
{
    Location::Servidor s;
    s.host = ui->Txt_Servidor->text().trimmed();
    s.porta = ui->Txt_Porta->value();
    s.banco = ui->Txt_Banco->text().trimmed();
    s.usuario = ui->Txt_Usuario->text().trimmed();
    // The host is not among the required fields: an empty one means this computer, as the failure
    // message below shows.
    for (auto [campo, nome] :
         {std::pair{ui->Txt_Banco, "o banco de dados"}, std::pair{ui->Txt_Usuario, "o usuário"}}) {
        if (campo->text().trimmed().isEmpty()) {
            ctx_.MsgBox(QStringLiteral("Favor preencher %1.").arg(QString::fromUtf8(nome)),
                        MessageService::Exclamation, MessageService::Ok,
                        QStringLiteral("Mensagem de Sistema"));
            campo->setFocus();
            return false;
        }
    }
    *caminho = Location::url(s);
    const QString senha = ui->Txt_Senha->text();
    try {
        WaitCursor ocupado;
        // A typed password wins; an empty box falls back to the one in the settings, or stays
        // empty when there are no settings. A failed test throws DbError, so neither password nor
        // path has been stored by then.
        Location::testa(*caminho,
                        senha.isEmpty() && ctx_.settings ? ctx_.settings->senhaPostgres() : senha);
    } catch (const DbError& e) {
        ctx_.MsgBox(
            QStringLiteral("Não foi possível conectar ao servidor %1:\n%2\nO caminho da "
                           "base de dados não foi alterado.")
                .arg(s.host.isEmpty() ? QStringLiteral("deste computador") : s.host, e.texto()),
            MessageService::Critical);
        return false;
    }
    QString erro;
    // Stored only once the connection has worked, and before the caller writes the path, so a
    // failure here leaves the ini file unchanged.
    if (!senha.isEmpty() && !Location::gravaSenha(s, senha, &erro)) {
        ctx_.MsgBox(erro + QStringLiteral("\nO caminho da base de dados não foi alterado."),
                    MessageService::Critical);
        return false;
    }
    return true;
}

void Frm_Abre_Total_Txt::cmd_Atualizar_Click()
{
    QString caminho = ui->txtArquivo->text();
    if (ui->Opt_Servidor->isChecked() && !Confere_Servidor(&caminho))
        return;
    // The file Abre_Base reads, whatever the case of its name (a REDE.INI copied from another
    // system); rede.ini when there is none.
    const QString rede = Arquivo_Rede(ctx_.Pasta_Programa);
    if (!Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), caminho, rede)) {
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
    // In DesktopSystem, Encerra() only asks the event loops to end and then returns, so accept()
    // still runs and closes the dialog with an accepted result.
    ctx_.system->Encerra();
    accept();
}
