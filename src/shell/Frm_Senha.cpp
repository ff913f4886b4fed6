/*
 * Checks the user name and password and fills ctx_.Sessao, which the rest of the program reads.
 * The constructor loads the names for completion; Enter, F5 and OK then lead to BtnOK_Click, which
 * looks up the account, compares the password, writes the session and accepts. A second button
 * opens the password change after the same two checks, but opens no session. Closing the dialog
 * with a result other than Accepted ends the program, in done().
 */
#include "shell/Frm_Senha.h"
#include "ui_Frm_Senha.h"

#include "data/Lookups.h"
#include "data/Password.h"
#include "shell/Frm_Cadastro_Senha.h"
#include "shell/Frm_Troca_Senha.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/WaitCursor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>

namespace {

const QString Titulo_Usuario = QStringLiteral("Login...");
const QString Titulo_Senha = QStringLiteral("Password...");
const QString Usuario_Invalido = QStringLiteral("Usuário Inválido! Tente Novamente ... ");
const QString Senha_Invalida = QStringLiteral("Senha Inválida! Tente Novamente ...");

// Light yellow with dark blue bold text; a palette, so that the focus highlight can
// change it.
void Cores_Campo(QLineEdit* campo)
{
    QPalette cores = campo->palette();
    cores.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    cores.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    campo->setPalette(cores);
    QFont fonte = campo->font();
    fonte.setBold(true);
    campo->setFont(fonte);
}

} // namespace

Frm_Senha::Frm_Senha(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Senha>())
{
    ui->setupUi(this);
    ui->btnNSenha->setRole(PictureButton::Outro);
    Startup::Inicia_Figuras();
    ui->btnNSenha->setIcon(QIcon(QStringLiteral(":/tarvo/pictures/chave.svg")));
    // Hidden but still filled by Carrega_Usuarios, and reachable through List4().
    ui->List4->hide();

    connect(ui->btnNSenha, &QToolButton::clicked, this, &Frm_Senha::btnNSenha_Click);
    // textEdited reports typing only, not setText() or clear(), so a completion written by the
    // program does not start another one.
    connect(ui->txtUser, &QLineEdit::textEdited, this, &Frm_Senha::Completa_Usuario);
    QPalette faixa = ui->Label1->palette();
    faixa.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    faixa.setColor(QPalette::WindowText, Qt::white);
    ui->Label1->setPalette(faixa);
    ui->Label1->setAutoFillBackground(true);
    ui->Label1->setMargin(6);
    for (QLineEdit* campo : {ui->txtUser, ui->txtSenha})
        Cores_Campo(campo);
    // The filter sees a key before the field does, so ctx_.Apagando is already right when the
    // resulting edit calls Completa_Usuario.
    ui->txtUser->installEventFilter(this);

    // A database error while the names are read also skips the date line, but the dialog is still
    // built.
    Protegido(ctx_, [this] {
        Carrega_Usuarios();
        Escreve_Data();
    });
    for (QLineEdit* campo : {ui->txtUser, ui->txtSenha}) {
        campo->setEnabled(true);
        campo->clear();
    }
    ui->btnNSenha->setEnabled(true);
    WaitCursor::Normal();
    // Sair leaves the window (the clear picture would promise to empty the fields).
    teclas_ = Monta_Tela(*this, {.buttons = {.sair = ui->BtnCancelar,
                                             .ok = ui->BtnOK,
                                             .onSair = [this] { BtnCancelar_Click(); },
                                             .onOk = [this] { BtnOK_Click(); }},
                                 .keys = {{Qt::Key_F5, [this] { BtnOK_Click(); }},
                                          {Qt::Key_F3, [this] { BtnCancelar_Click(); }},
                                          {Qt::Key_Escape, [this] { BtnCancelar_Click(); }}},
                                 .highlight = {ui->txtUser, ui->txtSenha},
                                 .closeBox = false});
    // Monta_Tela returns the key handler, so this hook can only be added after it.
    teclas_->afterEnter([this] { Enter_Apertado(); });
}

Frm_Senha::~Frm_Senha() = default;

QLineEdit* Frm_Senha::txtUser() const
{
    return ui->txtUser;
}
QLineEdit* Frm_Senha::txtSenha() const
{
    return ui->txtSenha;
}
QListWidget* Frm_Senha::List4() const
{
    return ui->List4;
}

void Frm_Senha::Carrega_Usuarios()
{
    ui->List4->clear();
    // Emptied first, so that old names do not remain when the query throws or finds no accounts.
    usuarios_.setEntries({});
    const QStringList nomes = Usuarios(*ctx_.Base);
    if (nomes.isEmpty())
        return;
    // A blank entry leads the list: the names ADMIN and MARIA give "", "ADMIN", "MARIA". The
    // widget and the completion get the same entries in the same order.
    const QStringList entradas = QStringList{QString()} + nomes;
    ui->List4->addItems(entradas);
    usuarios_.setEntries(entradas);
}

void Frm_Senha::Escreve_Data()
{
    // A fixed locale, so the day and month names are Portuguese whatever the system language.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Read once, so date and time belong to the same moment even around midnight. The line is
    // written when the dialog is built and does not tick.
    const QDateTime agora = ctx_.clock->now();
    ui->Label1->setText(brasil.toString(agora, QStringLiteral("dddd, dd MMMM yyyy")) +
                        QStringLiteral("  -  ") + agora.toString(QStringLiteral("hh:mm:ss")));
}

void Frm_Senha::Pergunta_Primeiro_Uso()
{
    // The whole list must equal the single name ADMIN. A second account, or another name alone,
    // ends the question for good logins from then on.
    if (Usuarios(*ctx_.Base) != QStringList{QStringLiteral("ADMIN")})
        return;
    const auto resposta = ctx_.MsgBox(
        QStringLiteral(
            "O único usuário cadastrado é o ADMIN, com o qual toda base de dados nova começa, "
            "e ele ainda tem a senha inicial.\n"
            "Você deve cadastrar um novo usuário, Deseja cadastrar ?"),
        MessageService::Question, MessageService::YesNo, QStringLiteral("Mensagem de Sistema"));
    if (resposta == MessageService::AnswerYes)
        ctx_.screens->open<Frm_Cadastro_Senha>(ctx_, this);
}

bool Frm_Senha::eventFilter(QObject* watched, QEvent* event)
{
    // Assigned on each key press, not just set: the next key other than Backspace turns it off
    // again, and completion resumes. Without this, the completion would put back the letters the
    // user has just deleted.
    if (watched == ui->txtUser && event->type() == QEvent::KeyPress)
        ctx_.Apagando = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace;
    // The event is passed on and not consumed, so the key still reaches the field.
    return QDialog::eventFilter(watched, event);
}

void Frm_Senha::Completa_Usuario()
{
    usuarios_.Completa(ui->txtUser, ctx_.Apagando);
}

void Frm_Senha::Enter_Apertado()
{
    // With one of the fields empty or blank, Enter does not try a login, so the user gets no error
    // message while still moving between them.
    if (!ui->txtUser->text().trimmed().isEmpty() && !ui->txtSenha->text().trimmed().isEmpty())
        BtnOK_Click();
}

// Performs the login in a fixed order: account, password, rewrite of an old clear-text password,
// session, first-use question, accept. Each failed check returns before the session is touched and
// leaves the dialog open with the focus on the field to correct.
void Frm_Senha::BtnOK_Click()
{
    WaitCursor::Ocupado();
    Protegido(ctx_, [this] {
        const QString usuario = ui->txtUser->text();
        const Rows conta = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                                       {{QStringLiteral("Pusuario"), usuario}});
        // Restored before the message boxes below can appear.
        WaitCursor::Normal();
        if (!conta.found()) {
            ctx_.MsgBox(Usuario_Invalido, MessageService::Critical, MessageService::Ok,
                        Titulo_Usuario);
            Foco_Seguro(ui->txtUser);
            return;
        }
        const auto linha = conta.first();
        if (!Confere_Senha(ui->txtSenha->text(), linha.value(u"Senha"))) {
            ctx_.MsgBox(Senha_Invalida, MessageService::Critical, MessageService::Ok, Titulo_Senha);
            ui->txtSenha->clear();
            Foco_Seguro(ui->txtSenha);
            return;
        }
        // Reached only with the right password. Accounts whose stored value is already encoded
        // skip the rewrite.
        if (!Senha_Codificada(linha.value(u"Senha"))) {
            // The right password was typed: a failed rewrite is shown but does not refuse the
            // login.
            Grava(ctx_, [&] { Recodifica_Senha(linha.text(u"Cod_user"), ui->txtSenha->text()); });
        }
        // The user name is kept as it was typed; the other three values come from the account row.
        ctx_.Sessao.Usuario = usuario;
        ctx_.Sessao.Nivel = linha.text(u"Nivel");
        ctx_.Sessao.Nome_Usuario = linha.text(u"Nome_Usuario");
        ctx_.Sessao.Cod_user = linha.text(u"Cod_user");
        Liga_Livro(ctx_);
        // Asked only now: the account screen opened from here could make anyone an
        // administrator before a login.
        Pergunta_Primeiro_Uso();
        accept();
    });
    // Needed as well as the call above: an error in the query leaves the lambda before that one
    // runs.
    WaitCursor::Normal();
}

// An old clear-text password is replaced by its hash form on its first good login.
void Frm_Senha::Recodifica_Senha(const QString& codUser, const QString& senha)
{
    // The update takes the complete account, so the row is read again and its name, full name and
    // level go back unchanged; only the password gets a new value.
    const Rows conta = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_SELECT_SENHA_P"),
                                                   {{QStringLiteral("Pcod"), codUser}});
    // The account may have disappeared since the login query; then there is nothing to rewrite.
    if (!conta.found())
        return;
    const auto linha = conta.first();
    ctx_.Base->Consulta_Nomeada(
        QStringLiteral("SP_SENHA_ATUALIZA"),
        {{QStringLiteral("Pcod"), codUser},
         {QStringLiteral("Pusuario"), linha.text(u"usuario")},
         {QStringLiteral("pNome_Usuario"), linha.text(u"Nome_Usuario")},
         {QStringLiteral("pSenha"), Codifica_Senha(senha, ctx_.settings->iteracoes())},
         {QStringLiteral("pnivel"), linha.text(u"nivel")}},
        Run::Action);
}

void Frm_Senha::BtnCancelar_Click()
{
    reject();
}

// QDialog's accept() and reject() both end here, which makes it the one place to catch a login
// that was given up. The program is told to end before the dialog closes; the splash then sees a
// result other than Accepted and closes too.
void Frm_Senha::done(int resultado)
{
    if (resultado != Accepted)
        ctx_.system->Encerra();
    QDialog::done(resultado);
}

// Lets the user change the password, but only after proving the current one. The session stays
// untouched, so a login is still needed afterwards.
void Frm_Senha::btnNSenha_Click()
{
    Protegido(ctx_, [this] {
        const Rows conta = ctx_.Base->Consulta_Nomeada(
            QStringLiteral("SP_SENHA"), {{QStringLiteral("Pusuario"), ui->txtUser->text()}});
        if (!conta.found()) {
            ctx_.MsgBox(Usuario_Invalido, MessageService::Critical, MessageService::Ok,
                        Titulo_Usuario);
            Foco_Seguro(ui->txtUser);
            return;
        }
        if (!Confere_Senha(ui->txtSenha->text(), conta.first().value(u"Senha"))) {
            ctx_.MsgBox(Senha_Invalida, MessageService::Critical, MessageService::Ok, Titulo_Senha);
            Foco_Seguro(ui->txtSenha);
            return;
        }
        // Taken before the other dialog opens, so the change applies to the account that was just
        // checked.
        const QString usuario = ui->txtUser->text();
        const int resultado = ctx_.screens->open<Frm_Troca_Senha>(
            ctx_, this, [&usuario](Frm_Troca_Senha& troca) { troca.setUsuario(usuario); });
        if (resultado == QDialog::Accepted) {
            // The field still holds the old password after a change; it is emptied so that the
            // user types the new one to log in.
            ui->txtSenha->clear();
            Foco_Seguro(ui->txtSenha);
        }
    });
}
