/*
 * Records a defective material against an employee, with a date, a note and one of two
 * destinations. A double-clicked row goes through Chama_Registro and numero_ to Consulta_Registro,
 * which fills the fields and reports the outcome to numero_; Salva later asks numero_ whether to
 * change that record or add one. Cancela brings the screen back to a new record, and both a
 * finished save and a lookup that finds nothing end there. The record id travels in the hidden
 * Txt_Nota.
 */
#include "movements/Frm_Materiais_Defeito.h"
#include "ui_Frm_Materiais_Defeito.h"

#include "data/Formats.h"
#include "movements/DefectSave.h"
#include "movements/DocumentSteps.h"
#include "movements/EmployeePicker.h"
#include "movements/ListChoice.h"
#include "movements/MaterialLookup.h"
#include "registries/Frm_Pesquisa.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"

#include <QEvent>
#include <QLineEdit>

Frm_Materiais_Defeito::Frm_Materiais_Defeito(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Materiais_Defeito>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Materiais_Defeito"));
    ui->Bt_Incluir->setRole(PictureButton::Novo);
    ui->Bt_Pesquisa_Material->setRole(PictureButton::Pesquisar);
    // The text colour tells the two destinations apart: grey for Option1, saved as Conserto, and
    // dark red for Option2, saved as Eliminado.
    QPalette cinza = ui->Option1->palette();
    cinza.setColor(QPalette::WindowText, QColor(64, 64, 64));
    ui->Option1->setPalette(cinza);
    QPalette vermelho = ui->Option2->palette();
    vermelho.setColor(QPalette::WindowText, QColor(128, 0, 0));
    ui->Option2->setPalette(vermelho);
    ui->Txt_Nota->setVisible(false);
    ui->Grid_Defeitos->setEditTriggers(QAbstractItemView::NoEditTriggers);

    left_ = new FieldLeft(this);
    left_->watch(ui->Txt_Data, [this](QWidget* para) {
        if (para != ui->BT_salvar && para != ui->BT_cancelar && para != ui->BT_Sair)
            Confere_Data(ctx_, ui->Txt_Data); // a save refuses it by itself
    });
    // The number field is hidden here, so it is not looked up on being left (naSaida is false);
    // ids reach it through numero_->call.
    numero_ = new DocumentNumber(ctx_, *left_, {.campo = ui->Txt_Nota, .naSaida = false},
                                 [this](const QString& id) { return Consulta_Registro(id); });
    funcionario_ =
        new EmployeePicker(ctx_, *this, *left_, {ui->Txt_Matricula, ui->Cbo_Funci, ui->Bt_Incluir});
    funcionario_->setNext(ui->txtref);
    funcionario_->setOnRefused([this] {
        ui->txtref->setText(QString());
        ui->txtdesc->setText(QString());
    });
    // No quantity here: a code found leaves the focus where it is; a description found
    // does not show the balance and is not looked up again after the registry.
    MaterialLookup::Options opcoes;
    opcoes.origem = 7;
    opcoes.descricaoMostraSaldo = false;
    opcoes.reconsultaDescricao = false;
    opcoes.cursorNoInicio = true;
    material_ = new MaterialLookup(
        ctx_, *this, *left_, {ui->txtref, ui->txtdesc, nullptr, ui->LBL_ESTOQUE, nullptr}, opcoes);

    connect(ui->Bt_Pesquisa_Material, &QToolButton::clicked, this,
            &Frm_Materiais_Defeito::Pesquisa);
    Liga_Escolha(*ui->Grid_Defeitos, *this, ChoiceBy::DoubleClick,
                 [this](int row) { Chama_Registro(row); });
    // F1 does nothing on this screen.
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }},
                       .highlight = {ui->Cbo_Funci, ui->TxtObs, ui->Txt_Data}});

    // One Protegido covers all three, so an exception in one skips those after it.
    Protegido(ctx_, [this] {
        Preenche_Defeitos();
        funcionario_->Preenche();
        Carrega_Descricoes(ctx_);
    });
    ui->Txt_Matricula->textBox()->setFocus(Qt::OtherFocusReason);
}

Frm_Materiais_Defeito::~Frm_Materiais_Defeito() = default;

void Frm_Materiais_Defeito::Preenche_Defeitos()
{
    // Chama_Registro takes the id from column 0, which therefore has to stay first although its
    // width is 0.
    Fill_List_Grid(
        *ui->Grid_Defeitos,
        {{QStringLiteral("Id"), 0, QStringLiteral("id")},
         {QStringLiteral("Cod_mat"), 0, QStringLiteral("COD_MAT")},
         {QStringLiteral("Funcionario"), 4000, QStringLiteral("nome"), Grid::AlignGeneral, true},
         {QStringLiteral("Material"), 2000, QStringLiteral("descricao")},
         {QStringLiteral("Data"), 1200, QStringLiteral("Data")}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_LISTA_DEFEITUOSOS")), 1, Mostra_Erros(ctx_));
}

void Frm_Materiais_Defeito::Pesquisa()
{
    // Set before the search opens, with the same origin number as material_'s options; the focus
    // moves on only when the search was accepted.
    ctx_.Origem_Pesquisa = 7;
    if (ctx_.screens->open<Frm_Pesquisa>(ctx_, this) == QDialog::Accepted)
        Foco_Seguro(ui->TxtObs);
}

void Frm_Materiais_Defeito::Chama_Registro(int row)
{
    const Grid& g = *ui->Grid_Defeitos;
    if (g.TextMatrix(row, 0).trimmed().isEmpty())
        return;
    numero_->call(g.TextMatrix(row, 0));
}

// A missing record empties the screen through Cancela and answers Refused, so the fields of the
// record shown before do not stay behind.
DocumentNumber::Found Frm_Materiais_Defeito::Consulta_Registro(const QString& id)
{
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_LISTA_DEFEITUOSOS_ID"),
                                                  {{QStringLiteral("PID"), id}}, Run::Dynaset);
    if (!rows.found()) {
        ctx_.MsgBox(QStringLiteral("Registro Não encontrado"), MessageService::Information);
        Cancela();
        return DocumentNumber::Found::Refused;
    }
    const Rows::Row r = rows.first();
    // The stored employee and destination, not a namesake and the last choice.
    funcionario_->Mostra(r.text(u"Retirado_por_ID"));
    ui->Txt_Data->setText(r.text(u"Data"));
    ui->txtdesc->setText(r.text(u"descricao"));
    ui->TxtObs->setPlainText(r.text(u"obs"));
    ui->txtref->setText(r.text(u"Cod_Mat_ID"));
    // A status other than 1 or 2 leaves the option buttons as they were.
    const QString status = r.text(u"status");
    if (status == u"2")
        ui->Option2->setChecked(true);
    else if (status == u"1")
        ui->Option1->setChecked(true);
    return DocumentNumber::Found::Called;
}

void Frm_Materiais_Defeito::Salva()
{
    if (!Confere_Obrigatorios(ctx_,
                              {{ui->Txt_Matricula, Vazio(ui->Txt_Matricula),
                                QStringLiteral("Favor preencher nome do Funcionário")},
                               {ui->Txt_Data, !ui->Txt_Data->valid(),
                                QStringLiteral("Data inválida !!!"), MessageService::Exclamation}}))
        return;
    // An empty date that gets past valid() is not saved yet: today is put in, the user is told,
    // and the save has to be asked for again.
    if (ui->Txt_Data->Text().trimmed().isEmpty()) {
        ui->Txt_Data->setDate(ctx_.clock->today());
        ctx_.MsgBox(QStringLiteral("Favor preencher Data da ocorrência"),
                    MessageService::Information);
        Foco_Seguro(ui->Txt_Data);
        return;
    }
    // A record without a registered material would take its unit from nowhere.
    const QString codigo = ui->txtref->Text().trimmed();
    // A database failure and an unknown code end differently: the failure returns at once, while
    // an empty or unknown code falls through to the request for a material. An empty code is not
    // queried at all.
    bool existe = false;
    if (!codigo.isEmpty() && !Protegido(ctx_, [&] {
            existe = ctx_.Base
                         ->Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                            {{QStringLiteral("Pcod"), codigo}})
                         .found();
        }))
        return;
    if (!existe) {
        ctx_.MsgBox(QStringLiteral("Favor preencher o Material"), MessageService::Information);
        Foco_Seguro(ui->txtref);
        return;
    }
    Defect r;
    r.id = ui->Txt_Nota->Text().trimmed();
    r.funcionario = ui->Txt_Matricula->Text().trimmed();
    r.data = ui->Txt_Data->Text();
    r.codigo = codigo;
    r.status = ui->Option2->isChecked() ? Defect::Eliminado : Defect::Conserto;
    r.obs = ui->TxtObs->toPlainText();
    // Changing needs both the state in numero_ and an id; with either one missing the record is
    // added as new.
    const bool altera = numero_->alterar() && !r.id.isEmpty();
    SavedDocument feito;
    if (!Protegido(ctx_, [&] { feito = Grava_Defeito(*ctx_.Base, r, altera); }))
        return;
    Mensagem_Gravado(ctx_, feito);
    Cancela();
    // Read again after the save so that the list shows the new or changed record.
    Protegido(ctx_, [this] { Preenche_Defeitos(); });
}

// Also runs inside a lookup that found nothing, so numero_->novo() may be called while numero_ is
// still in its own call. The descriptions are read in their own Protegido, so a failure there does
// not stop the focus from returning to the registration number.
void Frm_Materiais_Defeito::Cancela()
{
    Limpa_Form(this);
    ui->TxtObs->clear();
    funcionario_->Limpa();
    numero_->novo();
    material_->Zera_Estoque();
    Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    Foco_Seguro(ui->Txt_Matricula);
}
