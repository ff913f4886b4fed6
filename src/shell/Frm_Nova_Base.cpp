/*
 * Asks for the ADMIN password twice and creates the data file with it. The caller names the file
 * through setArquivo() before the user confirms, since arquivo_ starts empty. Both the OK button
 * and Enter in the confirmation field lead to BtnOK_Click, which closes the dialog as accepted
 * only after the file was made.
 */
#include "shell/Frm_Nova_Base.h"
#include "ui_Frm_Nova_Base.h"

#include "data/NewDataFile.h"
#include "data/Password.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"

Frm_Nova_Base::Frm_Nova_Base(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Nova_Base>())
{
    ui->setupUi(this);
    Monta_Tela(
        *this,
        {.buttons = {.sair = ui->BtnCancelar, .ok = ui->BtnOK, .onOk = [this] { BtnOK_Click(); }},
         // Enter goes from the password to its confirmation, and from there creates.
         .keys = {{Qt::Key_Return,
                   [this] {
                       if (ui->Text1->hasFocus())
                           Foco_Seguro(ui->Text2);
                       else
                           BtnOK_Click();
                   }}},
         .highlight = {ui->Text1, ui->Text2}});
}

Frm_Nova_Base::~Frm_Nova_Base() = default;

void Frm_Nova_Base::setArquivo(const QString& arquivo)
{
    arquivo_ = arquivo;
    ui->lblArquivo->setText(
        QStringLiteral("A base de dados será criada em %1, com o usuário ADMIN. Escolha a "
                       "senha dele (de 1 a 10 caracteres):")
            .arg(arquivo));
}

QLineEdit* Frm_Nova_Base::Text1() const
{
    return ui->Text1;
}

QLineEdit* Frm_Nova_Base::Text2() const
{
    return ui->Text2;
}

void Frm_Nova_Base::BtnOK_Click()
{
    if (!Confere_Obrigatorios(
            ctx_, {{ui->Text1, ui->Text1->text().isEmpty(),
                    QStringLiteral("Favor digitar a senha do ADMIN."), MessageService::Information,
                    QStringLiteral("Mensagem de Sistema")}}))
        return;
    // A first entry "abc" with a confirmation "abd" stops here: the confirmation is emptied, the
    // first entry stays, and the focus returns to it for correction.
    if (ui->Text2->text() != ui->Text1->text()) {
        ctx_.MsgBox(QStringLiteral("Senha não Confere! Re-entre novamente..."),
                    MessageService::Critical, MessageService::Ok,
                    QStringLiteral("Nova Base de Dados"));
        ui->Text2->clear();
        Foco_Seguro(ui->Text1);
        return;
    }
    Protegido(ctx_, [this] {
        // The password is encoded before it is handed over. If the creation throws, accept() is
        // not reached and the dialog stays open for another try.
        Cria_Base_Dados(arquivo_, Codifica_Senha(ui->Text1->text(), ctx_.settings->iteracoes()),
                        false, ctx_.clock->today());
        accept();
    });
}
