/*
 * Collects a name, an address, a message type and a text, checks them and hands them to a
 * MailSender, which works on another thread. Enviar only starts the sending; its outcome comes
 * back later through two signals, the server's first reply and the end. From the press until a
 * failure the button stays disabled; success closes the window instead. Alongside this, the window
 * follows the application's focus so that the text box can keep Enter and Escape for itself.
 */
#include "help/Frm_Sugestao.h"
#include "ui_Frm_Sugestao.h"

#include "help/MailMessage.h"
#include "help/MailSender.h"
#include "help/MailSettings.h"
#include "rotex/ClassicColor.h"
#include "shell/Fucoes.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyPreview.h"

#include <QApplication>
#include <QIcon>
#include <QLayout>

namespace {

const QString Falha_Envio =
    QStringLiteral("Mensagem não enviada. Certifique-se de que voce esta conectado à internet "
                   "ou servidor SMTP negado !");

} // namespace

Frm_Sugestao::Frm_Sugestao(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Sugestao>())
{
    Startup::Inicia_Figuras();
    ui->setupUi(this);
    ui->Figura->setPixmap(QIcon(QStringLiteral(":/tarvo/pictures/tarvo.svg")).pixmap(40, 40));
    ui->BT_Sair->setToolTip(QStringLiteral("Sair (ESC)"));
    // The option colours; the window has no style sheet, so that the text box's
    // palette (its highlight) keeps working.
    const std::pair<QRadioButton*, QColor> cores[] = {{ui->opt1, QColor(0x00, 0x80, 0x00)},
                                                      {ui->Opt2, QColor(0x00, 0x00, 0xFF)},
                                                      {ui->Opt3, QColor(0xFF, 0x00, 0x00)}};
    for (const auto& [opcao, cor] : cores) {
        QPalette p = opcao->palette();
        p.setColor(QPalette::WindowText, cor);
        opcao->setPalette(p);
    }
    Cor_Do_Texto();
    Painel(QString(), 0);

    envio_ = new MailSender(this);
    connect(envio_, &MailSender::serverReplied, this, &Frm_Sugestao::Servidor_Respondeu);
    connect(envio_, &MailSender::finished, this, &Frm_Sugestao::Terminou);

    connect(qApp, &QApplication::focusChanged, this, &Frm_Sugestao::Foco_Mudou);
    auto* saida = new FieldLeft(this);
    saida->watch(ui->Txt_email, [this](QWidget* para) { Sai_Email(para); });
    connect(ui->BT_Enviar, &QPushButton::clicked, this, &Frm_Sugestao::Enviar);

    // Fixed border, always the size its contents need.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Foco_Mudou uses teclas_ unchecked, and it has no value before this assignment: no earlier
    // line may move the focus into or out of Txtobs. Escape closes the window except while the
    // text box has the focus.
    teclas_ =
        Monta_Tela(*this, {.buttons = {.sair = ui->BT_Sair}, .keys = {{Qt::Key_Escape, [this] {
                                                                           if (!txtobs_)
                                                                               reject();
                                                                       }}}});
}

Frm_Sugestao::~Frm_Sugestao()
{
    // QDialog's destructor hides the window, which moves the focus: this part of it is gone by
    // then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// accept() and reject() both end here. The sender's signals are connected only in the constructor,
// so a window closed once no longer hears of a sending.
void Frm_Sugestao::done(int resultado)
{
    // The window is going: a late result has no one to tell.
    envio_->disconnect(this);
    envio_->cancel();
    unsetCursor();
    QDialog::done(resultado);
}

// The signal covers the whole application, hence the comparisons with Txtobs. When another
// application takes the focus, agora is null and the box counts as left.
void Frm_Sugestao::Foco_Mudou(QWidget* antes, QWidget* agora)
{
    if (agora == ui->Txtobs) {
        txtobs_ = true;
        teclas_->setEnterAsTab(false);
        Destaca_Foco(ui->Txtobs, true);
    } else if (antes == ui->Txtobs) {
        txtobs_ = false;
        teclas_->setEnterAsTab(true);
        Destaca_Foco(ui->Txtobs, false);
        // After the highlight is taken off, so the box ends with its own background whatever
        // Destaca_Foco left in the palette.
        Cor_Do_Texto();
    }
}

void Frm_Sugestao::Cor_Do_Texto()
{
    QPalette p = ui->Txtobs->palette();
    p.setColor(QPalette::Base, Cor_Classica(Cor_Texto));
    ui->Txtobs->setPalette(p);
}

void Frm_Sugestao::Sai_Email(QWidget* para)
{
    // Leaving the window is not a reason to be asked about the address.
    if (para == ui->BT_Sair)
        return;
    const QString email = ui->Txt_email->Text();
    if (email.trimmed().isEmpty() || Valida_Email(email))
        return;
    const auto aviso = [this] {
        ctx_.MsgBox(QStringLiteral("Email inválido"), MessageService::Critical);
    };
    if (email.size() < 7) {
        aviso();
        Foco_Seguro(ui->Txt_email);
    } else {
        Foco_Seguro(ui->Txt_email);
        aviso();
    }
}

// The caption goes into the subject without the "&" that marks its shortcut: "&Erro" is sent as
// "Erro".
QString Frm_Sugestao::Tipo_Mensagem() const
{
    for (const QRadioButton* opcao : {ui->opt1, ui->Opt2, ui->Opt3})
        if (opcao->isChecked())
            return opcao->text().remove(u'&');
    return ui->opt1->text();
}

void Frm_Sugestao::Enviar()
{
    // The result of start() is ignored below, so a sending under way must be caught here, before
    // the panel, the cursor and the button change.
    if (envio_->busy())
        return;
    const auto falta = [this](const QString& texto, QWidget* campo) {
        ctx_.MsgBox(texto, MessageService::Information);
        Foco_Seguro(campo);
    };
    const QString nome = ui->Txt_Nome->Text().trimmed();
    const QString email = ui->Txt_email->Text().trimmed();
    const QString texto = ui->Txtobs->toPlainText();
    if (nome.isEmpty())
        return falta(QStringLiteral("Favor Preencher o Nome !!!"), ui->Txt_Nome);
    if (email.isEmpty())
        return falta(QStringLiteral("Favor Preencher o e-mail !!!"), ui->Txt_email);
    if (texto.trimmed().isEmpty())
        return falta(QStringLiteral("Favor Preencher o texto !!!"), ui->Txtobs);
    // The address may come straight from its field by the button's shortcut, and a
    // pasted line break must not reach the message's headers.
    if (!Valida_Email(email)) {
        ctx_.MsgBox(QStringLiteral("Email inválido"), MessageService::Critical);
        return Foco_Seguro(ui->Txt_email);
    }
    if (!MailMessage::Linha_Simples(nome)) {
        ctx_.MsgBox(QStringLiteral("Nome inválido"), MessageService::Critical);
        return Foco_Seguro(ui->Txt_Nome);
    }

    const MailSettings config = MailSettings::Le(*ctx_.settings);
    MailMessage mensagem;
    mensagem.nome = nome;
    mensagem.email = email;
    mensagem.destino = config.destino;
    mensagem.tipo = Tipo_Mensagem();
    mensagem.serial = Serial_Volume();
    mensagem.texto = texto;

    // Clears the result of a failed try. From here on only Terminou, on failure, enables the
    // button again; a problem in the settings also arrives there, not as a return value.
    Painel(QString(), 0);
    setCursor(Qt::BusyCursor);
    ui->BT_Enviar->setEnabled(false);
    envio_->start(config, mensagem);
}

// An empty text turns the panel off: no fill, and cor is ignored. The tooltip is cleared each
// time, so Terminou must set its own after this call.
void Frm_Sugestao::Painel(const QString& texto, quint32 cor)
{
    ui->A->setText(texto);
    ui->A->setToolTip(QString());
    ui->A->setAutoFillBackground(!texto.isEmpty());
    QPalette p = ui->A->palette();
    p.setColor(QPalette::Window,
               texto.isEmpty() ? palette().color(QPalette::Window) : Cor_Classica(cor));
    ui->A->setPalette(p);
}

void Frm_Sugestao::Servidor_Respondeu()
{
    Painel(QStringLiteral("Enviando..."), Cor_Enviando);
}

// MailSender has joined its thread before this runs, so after a failure the next press can start
// at once. The fields keep what was typed.
void Frm_Sugestao::Terminou(bool enviado, const QString& detalhe)
{
    unsetCursor();
    if (enviado) {
        Painel(QStringLiteral("ENVIADO !"), Cor_Enviado);
        ctx_.MsgBox(
            QStringLiteral("E-mail enviado com sucesso, em breve entraremos em contato !\r"),
            MessageService::NoIcon, MessageService::Ok, QStringLiteral("Obrigado"));
        accept();
        return;
    }
    Painel(QStringLiteral("Falhou..."), Cor_Falhou);
    // What went wrong, for whoever helps the user (never a password).
    ui->A->setToolTip(detalhe);
    ui->BT_Enviar->setEnabled(true);
    ctx_.MsgBox(Falha_Envio, MessageService::Critical, MessageService::Ok, QStringLiteral("Error"));
}
