/*
 * Dialog in which a logged-in user picks a new password by typing it twice. The constructor
 * colours the controls and wires the buttons through Monta_Tela. The user name lives only in the
 * label, so setUsuario has to run before OK is pressed, because BtnOK_Click reads the name back
 * from there. A good OK stores the encoded password and accepts the dialog.
 */
#include "shell/Frm_Troca_Senha.h"
#include "ui_Frm_Troca_Senha.h"

#include "data/Lookups.h"
#include "data/Password.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"

Frm_Troca_Senha::Frm_Troca_Senha(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Troca_Senha>())
{
    ui->setupUi(this);
    QPalette faixa = ui->lblUser->palette();
    faixa.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    faixa.setColor(QPalette::WindowText, Qt::white);
    ui->lblUser->setPalette(faixa);
    // A label does not paint its own background by default, so without this the navy Window colour
    // would not show behind the white text.
    ui->lblUser->setAutoFillBackground(true);
    ui->lblUser->setMargin(6);
    for (QLineEdit* campo : {ui->Text1, ui->Text2}) {
        QPalette cores = campo->palette();
        cores.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
        campo->setPalette(cores);
    }
    Monta_Tela(
        *this,
        {.buttons = {.sair = ui->BtnCancelar, .ok = ui->BtnOK, .onOk = [this] { BtnOK_Click(); }},
         .highlight = {ui->Text1, ui->Text2},
         .closeBox = false});
}

// Defaulted here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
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

void Frm_Troca_Senha::BtnOK_Click()
{
    Protegido(ctx_, [this] {
        const QString usuario = ui->lblUser->text();
        const Rows conta = Senha_Por_Usuario(*ctx_.Base, usuario);
        if (ui->Text2->text() != ui->Text1->text()) {
            ctx_.MsgBox(QStringLiteral("Senha não Confere! Re-entre novamente..."),
                        MessageService::Critical, MessageService::Ok,
                        QStringLiteral("Troca de Senha..."));
            // A mismatch leaves the dialog open with nothing written, ready for another try.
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
        // The write comes before accept(), so an exception from it skips the accept and the caller
        // never sees success for a password that was not stored.
        Grava_Senha(*ctx_.Base, usuario,
                    Codifica_Senha(ui->Text1->text(), ctx_.settings->iteracoes()));
        accept();
    });
}
