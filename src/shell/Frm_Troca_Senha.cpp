#include "shell/Frm_Troca_Senha.h"
#include "ui_Frm_Troca_Senha.h"

#include "data/Lookups.h"
#include "data/Password.h"
#include "shell/Fucoes.h"
#include "toolkit/KeyPreview.h"
#include "shell/Variaveis.h"

#include <QEvent>

Frm_Troca_Senha::Frm_Troca_Senha(Variaveis& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ctx_(ctx),
      ui(std::make_unique<Ui::Frm_Troca_Senha>())
{
    ui->setupUi(this);
    ui->BtnOK->setRole(PictureButton::Ok);
    ui->BtnCancelar->setRole(PictureButton::Sair);
    auto* teclas = new KeyPreview(this);
    teclas->on(Qt::Key_Escape, [this] { reject(); });
    connect(ui->BtnOK, &QToolButton::clicked, this, &Frm_Troca_Senha::BtnOK_Click);
    connect(ui->BtnCancelar, &QToolButton::clicked, this, &QDialog::reject);
    QPalette faixa = ui->lblUser->palette();
    faixa.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    faixa.setColor(QPalette::WindowText, Qt::white);
    ui->lblUser->setPalette(faixa);
    ui->lblUser->setAutoFillBackground(true);
    ui->lblUser->setMargin(6);
    for (QLineEdit* campo : {ui->Text1, ui->Text2}) {
        QPalette cores = campo->palette();
        cores.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
        campo->setPalette(cores);
        campo->installEventFilter(this);
    }
    adjustSize();
    setFixedSize(size());
    Centraliza_Form(this);
}

Frm_Troca_Senha::~Frm_Troca_Senha() = default;

void Frm_Troca_Senha::setUsuario(const QString& usuario)
{
    ui->lblUser->setText(usuario);
}

QLabel* Frm_Troca_Senha::lblUser() const
{
    return ui->lblUser;
}
QLineEdit* Frm_Troca_Senha::Text1() const
{
    return ui->Text1;
}
QLineEdit* Frm_Troca_Senha::Text2() const
{
    return ui->Text2;
}

bool Frm_Troca_Senha::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Text1 || watched == ui->Text2) {
        if (event->type() == QEvent::FocusIn)
            Destaca_Foco(static_cast<QWidget*>(watched), true);
        else if (event->type() == QEvent::FocusOut)
            Destaca_Foco(static_cast<QWidget*>(watched), false);
    }
    return QDialog::eventFilter(watched, event);
}

void Frm_Troca_Senha::BtnOK_Click()
{
    Protegido(ctx_, [this] {
        const QString usuario = ui->lblUser->text();
        const Rows conta = Senha_Por_Usuario(*ctx_.Base, usuario);
        if (ui->Text2->text() != ui->Text1->text()) {
            ctx_.MsgBox(QStringLiteral("Senha não Confere! Re-entre novamente..."),
                        MessageService::Critical, MessageService::Ok,
                        QStringLiteral("Troca de Senha..."));
            Foco_Seguro(ui->Text1);
            return;
        }
        if (!conta.found()) {
            // The account went away since the login checked it.
            ctx_.MsgBox(QStringLiteral("A conta do usuário não foi encontrada."),
                        MessageService::Critical);
            reject();
            return;
        }
        Grava_Senha(*ctx_.Base, usuario,
                    Codifica_Senha(ui->Text1->text(), ctx_.settings->iteracoes()));
        accept();
    });
}
