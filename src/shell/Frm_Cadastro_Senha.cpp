#include "shell/Frm_Cadastro_Senha.h"
#include "ui_Frm_Cadastro_Senha.h"

#include "data/Password.h"
#include "shell/Fucoes.h"
#include "toolkit/KeyPreview.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"

#include <QEvent>

Frm_Cadastro_Senha::Frm_Cadastro_Senha(Variaveis& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx), ui(std::make_unique<Ui::Frm_Cadastro_Senha>())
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
    ui->BT_salvar->setRole(PictureButton::Salvar);
    ui->BT_excluir->setRole(PictureButton::Excluir);
    ui->BT_cancelar->setRole(PictureButton::Cancelar);
    ui->BT_Sair->setRole(PictureButton::Sair);
    new KeyPreview(this);
    for (QWidget* campo : {static_cast<QWidget*>(ui->Txt_user), static_cast<QWidget*>(ui->Txt_nome),
                           static_cast<QWidget*>(ui->Txt_senha)})
        campo->installEventFilter(this);

    connect(ui->BT_salvar, &QToolButton::clicked, this, &Frm_Cadastro_Senha::BT_salvar_Click);
    connect(ui->BT_excluir, &QToolButton::clicked, this, &Frm_Cadastro_Senha::BT_excluir_Click);
    connect(ui->BT_cancelar, &QToolButton::clicked, this, &Frm_Cadastro_Senha::BT_cancelar_Click);
    connect(ui->BT_Sair, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->grid1, &Grid::Click, this, [this] { Escolhe_Linha(ui->grid1->Row()); });
    // The keyboard's click: Space on the grid loads the current account.
    connect(ui->grid1, &Grid::KeyPressed, this, [this](int tecla) {
        if (tecla == Qt::Key_Space)
            Escolhe_Linha(ui->grid1->Row());
    });

    // Every change of the box writes the setting, the one made by loading included.
    connect(ui->Check1, &QCheckBox::toggled, this, &Frm_Cadastro_Senha::Check1_Click);
    Protegido(ctx_, [this] {
        Preenche_Grid();
        const Rows config = ctx_.Base->Abre_Consulta(QStringLiteral("SELECT * FROM tab_config"));
        if (config.found())
            ui->Check1->setChecked(config.first().value(u"login").toBool());
    });
    ui->cbo_nivel->addItems(
        {QStringLiteral("Usuario"), QStringLiteral("Supervisor"), QStringLiteral("Administrador")});
    ui->cbo_nivel->setCurrentIndex(-1);
    adjustSize();
    setFixedSize(size());
    Centraliza_Form(this);
}

Frm_Cadastro_Senha::~Frm_Cadastro_Senha() = default;

bool Frm_Cadastro_Senha::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        Destaca_Foco(static_cast<QWidget*>(watched), true);
    else if (event->type() == QEvent::FocusOut)
        Destaca_Foco(static_cast<QWidget*>(watched), false);
    return QDialog::eventFilter(watched, event);
}

void Frm_Cadastro_Senha::Preenche_Grid()
{
    Startup::Ponteiro_Ocupado();
    Grid& grade = *ui->grid1;
    grade.setRows(1);
    grade.setCols(3);
    grade.setRows(2);
    grade.Clear();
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
        if (linha >= grade.Rows())
            grade.setRows(linha + 1);
        grade.setTextMatrix(linha, 0, conta.text(u"Cod_User"));
        grade.setCellAlignment(linha, 0, Grid::AlignCenter);
        grade.setTextMatrix(linha, 1, conta.text(u"usuario"));
        grade.setTextMatrix(linha, 2, conta.text(u"Nome_Usuario"));
        ++linha;
    }
    Startup::Ponteiro_Normal();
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
    ui->cbo_nivel->setCurrentIndex(ui->cbo_nivel->findText(linha.text(u"nivel")));
    senhaGuardada_ = linha.value(u"Senha");
    ui->Txt_senha->clear();
}

bool Frm_Cadastro_Senha::Campos_Preenchidos()
{
    struct Regra {
        QWidget* campo;
        bool vazio;
        const char* mensagem;
    };
    const bool contaCarregada =
        !ui->Txt_Matricula->text().trimmed().isEmpty() && !senhaGuardada_.isNull();
    const Regra regras[] = {
        {ui->Txt_user, ui->Txt_user->text().trimmed().isEmpty(), "Favor preencher o usuário"},
        {ui->Txt_nome, ui->Txt_nome->text().trimmed().isEmpty(), "Favor preencher o nome completo"},
        {ui->Txt_senha, ui->Txt_senha->text().trimmed().isEmpty() && !contaCarregada,
         "Favor preencher a senha"},
        {ui->cbo_nivel, ui->cbo_nivel->currentText().trimmed().isEmpty(),
         "Favor preencher o nível"},
    };
    for (const Regra& regra : regras) {
        if (regra.vazio) {
            ctx_.MsgBox(QString::fromUtf8(regra.mensagem), MessageService::Information);
            Foco_Seguro(regra.campo);
            return false;
        }
    }
    return true;
}

// The login reads one account per name, so a name belongs to one account only.
bool Frm_Cadastro_Senha::Nome_Livre()
{
    const Rows mesmoNome = ctx_.Base->Consulta_Nomeada(
        QStringLiteral("SP_SENHA"), {{QStringLiteral("Pusuario"), ui->Txt_user->text()}});
    const QString codigo = ui->Txt_Matricula->text().trimmed();
    for (const auto& conta : mesmoNome) {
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
    Protegido(ctx_, [this] {
        if (!Nome_Livre())
            return;
        const QString codigo = ui->Txt_Matricula->text();
        bool atualiza = false;
        if (!codigo.isEmpty()) {
            atualiza = ctx_.Base
                           ->Consulta_Nomeada(QStringLiteral("SP_SELECT_SENHA_P"),
                                              {{QStringLiteral("Pcod"), codigo}})
                           .found();
        }
        const QVariant senha =
            ui->Txt_senha->text().isEmpty()
                ? senhaGuardada_
                : QVariant(Codifica_Senha(ui->Txt_senha->text(), ctx_.settings->iteracoes()));
        Params parametros{{QStringLiteral("Pusuario"), ui->Txt_user->text()},
                          {QStringLiteral("pNome_Usuario"), ui->Txt_nome->text()},
                          {QStringLiteral("pnivel"), ui->cbo_nivel->currentText()},
                          {QStringLiteral("pSenha"), senha}};
        if (atualiza)
            parametros.emplace_back(QStringLiteral("Pcod"), codigo);
        {
            Transaction transacao(*ctx_.Base);
            ctx_.Base->Consulta_Nomeada(atualiza ? QStringLiteral("SP_SENHA_ATUALIZA")
                                                 : QStringLiteral("SP_SENHA_INC"),
                                        parametros, Run::Action);
            transacao.commit();
        }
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
    senhaGuardada_.clear();
    Foco_Seguro(ui->Txt_user);
}

void Frm_Cadastro_Senha::Check1_Click()
{
    Protegido(ctx_, [this] {
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_LOGIN"),
                                    {{QStringLiteral("Pcod"), ui->Check1->isChecked()}},
                                    Run::Action);
    });
}
