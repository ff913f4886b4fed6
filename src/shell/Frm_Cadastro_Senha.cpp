/*
 * Maintains the program's user accounts: a grid lists them, a click loads one into the fields, and
 * the buttons save, delete or clear. The hidden Txt_Matricula and senhaGuardada_ together remember
 * which account is loaded, an empty code meaning a new one. Loading fills both, saving reads them
 * to choose between update and insert, and Limpa resets them. Database work runs inside Protegido
 * or Grava. The check box stands apart and writes the login setting as soon as it changes.
 */
#include "shell/Frm_Cadastro_Senha.h"
#include "ui_Frm_Cadastro_Senha.h"

#include "data/Lookups.h"
#include "data/Password.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/WaitCursor.h"

Frm_Cadastro_Senha::Frm_Cadastro_Senha(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Cadastro_Senha>())
{
    ui->setupUi(this);
    ui->Txt_Matricula->hide();
    QPalette cinza = palette();
    cinza.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(cinza);
    setAutoFillBackground(true);
    QPalette vermelho = ui->Check1->palette();
    vermelho.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    ui->Check1->setPalette(vermelho);
    Liga_Clique(*ui->grid1, *this, [this] { Escolhe_Linha(ui->grid1->Row()); });

    // Every change of the box writes the setting, the one made by loading included.
    connect(ui->Check1, &QCheckBox::toggled, this, &Frm_Cadastro_Senha::Check1_Click);
    Protegido(ctx_, [this] {
        Preenche_Grid();
        // With no value to read, the box stays as the .ui file has it.
        if (const auto login = Config_Login(*ctx_.Base))
            ui->Check1->setChecked(*login);
    });
    ui->cbo_nivel->addItems(
        {QStringLiteral("Usuario"), QStringLiteral("Supervisor"), QStringLiteral("Administrador")});
    // Adding items to an empty combo selects the first one; clearing that makes the user choose a
    // level, which Campos_Preenchidos checks.
    ui->cbo_nivel->setCurrentIndex(-1);
    // Enter moves to the next field; no other key is this window's.
    Monta_Tela(*this, {.buttons = {.excluir = ui->BT_excluir,
                                   .salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onExcluir = [this] { BT_excluir_Click(); },
                                   .onSalvar = [this] { BT_salvar_Click(); },
                                   .onCancelar = [this] { BT_cancelar_Click(); }},
                       .keys = {{Qt::Key_Escape, {}}},
                       .highlight = {ui->Txt_user, ui->Txt_nome, ui->Txt_senha},
                       .buttonKeys = false});
}

Frm_Cadastro_Senha::~Frm_Cadastro_Senha() = default;

void Frm_Cadastro_Senha::Preenche_Grid()
{
    WaitCursor espera;
    Grid& grade = *ui->grid1;
    grade.setRows(1);
    grade.setCols(3);
    grade.setRows(2);
    grade.Clear();
    // The code column has zero width, so it is out of sight, yet Escolhe_Linha reads the account
    // code from it.
    const int larguras[] = {0, 1500, 4300};
    const char* const titulos[] = {"COD", "Usuario", "Nome"};
    for (int c = 0; c < 3; ++c) {
        grade.setColWidth(c, larguras[c]);
        grade.setTextMatrix(0, c, QString::fromLatin1(titulos[c]));
    }
    grade.setColAlignment(0, Grid::AlignCenter);
    const Rows contas = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_SELECT_SENHA"));
    int linha = 1;
    for (const auto& conta : contas) {
        // Row 0 holds the titles and one blank row already exists, so three accounts fill rows 1
        // to 3 and the grid grows twice, to four rows. With no accounts the blank row stays, and
        // its empty code makes Carrega_Conta return.
        if (linha >= grade.Rows())
            grade.setRows(linha + 1);
        grade.setTextMatrix(linha, 0, conta.text(u"Cod_User"));
        grade.setCellAlignment(linha, 0, Grid::AlignCenter);
        grade.setTextMatrix(linha, 1, conta.text(u"usuario"));
        grade.setTextMatrix(linha, 2, conta.text(u"Nome_Usuario"));
        ++linha;
    }
}

void Frm_Cadastro_Senha::Escolhe_Linha(int linha)
{
    if (linha < 1 || linha >= ui->grid1->Rows())
        return;
    ui->Txt_Matricula->setText(ui->grid1->TextMatrix(linha, 0));
    Protegido(ctx_, [this] { Carrega_Conta(); });
}

void Frm_Cadastro_Senha::Carrega_Conta()
{
    const QString codigo = ui->Txt_Matricula->text().trimmed();
    if (codigo.isEmpty())
        return;
    const Rows conta = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_SELECT_SENHA_P"),
                                                   {{QStringLiteral("Pcod"), codigo}});
    if (!conta.found())
        return;
    const auto linha = conta.first();
    ui->Txt_user->setText(linha.text(u"usuario"));
    ui->Txt_nome->setText(linha.text(u"Nome_Usuario"));
    // findText gives -1 for a level that is not in the list, which leaves the combo unselected, so
    // the save asks for one.
    ui->cbo_nivel->setCurrentIndex(ui->cbo_nivel->findText(linha.text(u"nivel")));
    // Kept as read from the database for a later save; the password box itself stays empty.
    senhaGuardada_ = linha.value(u"Senha");
    ui->Txt_senha->clear();
}

bool Frm_Cadastro_Senha::Campos_Preenchidos()
{
    // An empty password box is accepted only for a loaded account with a stored password; a new
    // account, or one whose stored value is null, must be given one.
    const bool contaCarregada =
        !ui->Txt_Matricula->text().trimmed().isEmpty() && !senhaGuardada_.isNull();
    return Confere_Obrigatorios(
        ctx_,
        {{ui->Txt_user, Vazio(ui->Txt_user), QStringLiteral("Favor preencher o usuário")},
         {ui->Txt_nome, Vazio(ui->Txt_nome), QStringLiteral("Favor preencher o nome completo")},
         {ui->Txt_senha, Vazio(ui->Txt_senha) && !contaCarregada,
          QStringLiteral("Favor preencher a senha")},
         {ui->cbo_nivel, Vazio(ui->cbo_nivel), QStringLiteral("Favor preencher o nível")}});
}

// The login reads one account per name, so a name belongs to one account only.
bool Frm_Cadastro_Senha::Nome_Livre()
{
    const Rows mesmoNome = ctx_.Base->Consulta_Nomeada(
        QStringLiteral("SP_SENHA"), {{QStringLiteral("Pusuario"), ui->Txt_user->text()}});
    const QString codigo = ui->Txt_Matricula->text().trimmed();
    for (const auto& conta : mesmoNome) {
        // With account 7 loaded, a row with code 7 is the account itself and passes, while a row
        // with code 9 is a clash. For a new account codigo is empty, so a row with any code is a
        // clash.
        if (conta.text(u"Cod_user") != codigo) {
            ctx_.MsgBox(
                QStringLiteral(
                    "Já existe outra conta com o usuário \"%1\". Escolha outro nome de usuário.")
                    .arg(ui->Txt_user->text()),
                MessageService::Information);
            Foco_Seguro(ui->Txt_user);
            return false;
        }
    }
    return true;
}

void Frm_Cadastro_Senha::BT_salvar_Click()
{
    if (!Campos_Preenchidos())
        return;
    // The name is checked before the transaction: its message waits for the user.
    bool livre = false;
    // livre starts as false, so a lookup that fails before setting it also stops the save.
    if (!Protegido(ctx_, [&] { livre = Nome_Livre(); }) || !livre)
        return;
    const bool gravou = Grava(ctx_, [this] {
        const QString codigo = ui->Txt_Matricula->text();
        bool atualiza = false;
        if (!codigo.isEmpty()) {
            // Looked up again inside the save, so a code whose account no longer exists leads to
            // an insert instead of an update that matches nothing.
            atualiza = ctx_.Base
                           ->Consulta_Nomeada(QStringLiteral("SP_SELECT_SENHA_P"),
                                              {{QStringLiteral("Pcod"), codigo}})
                           .found();
        }
        // With the box empty the stored value goes back untouched; passing it through
        // Codifica_Senha would encode it a second time and the old password would stop matching.
        const QVariant senha =
            ui->Txt_senha->text().isEmpty()
                ? senhaGuardada_
                : QVariant(Codifica_Senha(ui->Txt_senha->text(), ctx_.settings->iteracoes()));
        Params parametros{{QStringLiteral("Pusuario"), ui->Txt_user->text()},
                          {QStringLiteral("pNome_Usuario"), ui->Txt_nome->text()},
                          {QStringLiteral("pnivel"), ui->cbo_nivel->currentText()},
                          {QStringLiteral("pSenha"), senha}};
        // Only the update names a row; the insert is sent without a code.
        if (atualiza)
            parametros.emplace_back(QStringLiteral("Pcod"), codigo);
        ctx_.Base->Consulta_Nomeada(atualiza ? QStringLiteral("SP_SENHA_ATUALIZA")
                                             : QStringLiteral("SP_SENHA_INC"),
                                    parametros, Run::Action);
    });
    if (!gravou)
        return;
    Protegido(ctx_, [this] {
        Preenche_Grid();
        Limpa();
    });
}

void Frm_Cadastro_Senha::BT_excluir_Click()
{
    const QString codigo = ui->Txt_Matricula->text().trimmed();
    if (codigo.isEmpty())
        return;
    bool numero = false;
    // Compared as a number, so 1 and 01 both mean the protected system account; numero rules out
    // text that does not parse.
    if (codigo.toDouble(&numero) == 1.0 && numero) {
        ctx_.MsgBox(QStringLiteral("usuário do sistema, exclusão negada"),
                    MessageService::Critical);
        return;
    }
    if (ctx_.MsgBox(QStringLiteral("Deseja Realmente Excluir o Registro?"),
                    MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Exclusão")) != MessageService::AnswerYes)
        return;
    Protegido(ctx_, [this, &codigo] {
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_EXCLUI_SENHA"),
                                    {{QStringLiteral("Pcod"), codigo}}, Run::Action);
        Preenche_Grid();
    });
}

void Frm_Cadastro_Senha::BT_cancelar_Click()
{
    Limpa();
}

void Frm_Cadastro_Senha::Limpa()
{
    Limpa_Form(this);
    // A null value makes Campos_Preenchidos ask for a password again, so the last loaded account's
    // password cannot stand in for the next one's.
    senhaGuardada_.clear();
    Foco_Seguro(ui->Txt_user);
}

void Frm_Cadastro_Senha::Check1_Click()
{
    // Pcod carries the new state of the box here, not an account code as it does in the account
    // queries.
    Protegido(ctx_, [this] {
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_LOGIN"),
                                    {{QStringLiteral("Pcod"), ui->Check1->isChecked()}},
                                    Run::Action);
    });
}
