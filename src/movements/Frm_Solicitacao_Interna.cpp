/*
 * Dialog for entering, recalling and saving internal material requests. The employee picker, the
 * material lookup and the number field each look after their own widgets, while linhas_ holds the
 * lines that a save reads. Lines enter through Inclui_Linha or from a recalled request, and Salva
 * copies them into a Request before writing. A completed save and a number that is not found both
 * end in Cancela, which makes the screen ready for a new document. Database work started here runs
 * inside Protegido, except the recall by number, which the number field calls.
 */
#include "movements/Frm_Solicitacao_Interna.h"
#include "ui_Frm_Solicitacao_Interna.h"

#include "data/Formats.h"
#include "data/Quantity.h"
#include "movements/DocumentLines.h"
#include "movements/DocumentNumber.h"
#include "movements/DocumentSteps.h"
#include "movements/EmployeePicker.h"
#include "movements/ListChoice.h"
#include "movements/MaterialLookup.h"
#include "movements/RequestSave.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"

#include <QTimer>
#include <utility>

namespace {

const QString Sistema = QStringLiteral("Mensagem de Sistema");

using Field = DocumentLines::Field;

std::vector<DocumentLines::Column> Colunas_Linhas()
{
    return {{QStringLiteral("Código"), 1000, Field::Codigo},
            {QStringLiteral("Material"), 4000, Field::Descricao, Grid::AlignGeneral, true},
            {QStringLiteral("Qtd"), 2500, Field::Quantidade}};
}

} // namespace

Frm_Solicitacao_Interna::Frm_Solicitacao_Interna(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Solicitacao_Interna>())
{
    // Has to come first: it creates the widgets that the ui pointers below refer to.
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Solicitacao_Interna"));
    ui->Bt_Incluir->setRole(PictureButton::Novo);
    ui->Bt_Pesquisa_Material->setRole(PictureButton::Pesquisar);
    ui->CmdIncluirGrid->setRole(PictureButton::Incluir);
    ui->CmdExcluirgrid->setRole(PictureButton::Excluir);
    ui->Txt_Nota->setAlignment(Rotex_Text::Alinha_Centro);
    // KeyPress hands the key over by reference, so assigning the filter's result back is what
    // changes the key the field goes on with.
    connect(ui->Txt_Nota, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    for (Grid* g : {ui->msgrid_produto, ui->Grid_Aberto})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Created before the three helpers below, since each takes it by reference in its constructor.
    left_ = new FieldLeft(this);
    funcionario_ =
        new EmployeePicker(ctx_, *this, *left_, {ui->Txt_Matricula, ui->Cbo_Funci, ui->Bt_Incluir});
    funcionario_->setNext(ui->txtref);
    // A refused employee empties the line being typed; lines already in the grid stay.
    funcionario_->setOnRefused([this] {
        for (Rotex_Text* t : {ui->txtref, ui->txtdesc, ui->txtqtd})
            t->setText(QString());
    });
    material_ = new MaterialLookup(
        ctx_, *this, *left_,
        {ui->txtref, ui->txtdesc, ui->txtqtd, ui->LBL_ESTOQUE, ui->Bt_Pesquisa_Material},
        {.origem = 6, .cursorNoInicio = true});
    // The callback can end in Cancela, which uses numero_ and linhas_, so no lookup may run before
    // the constructor has assigned both.
    numero_ =
        new DocumentNumber(ctx_, *left_, {.campo = ui->Txt_Nota, .salvar = ui->BT_salvar},
                           [this](const QString& numero) { return Consulta_Solicitacao(numero); });
    linhas_ = std::make_unique<DocumentLines>(*ui->msgrid_produto, Colunas_Linhas());

    connect(ui->CmdIncluirGrid, &QToolButton::clicked, this,
            &Frm_Solicitacao_Interna::Inclui_Linha);
    connect(ui->CmdExcluirgrid, &QToolButton::clicked, this,
            &Frm_Solicitacao_Interna::Exclui_Linhas);
    // Only rows from 1 to the model's row count get through Liga_Escolha, so a click on the header
    // never reaches setSelected.
    Liga_Escolha(*ui->msgrid_produto, *this, ChoiceBy::Click,
                 [this](int row) { linhas_->setSelected(row); });
    // F1 is not a key of this screen.
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }},
                       .highlight = {ui->Cbo_Funci}});
    // Connected before the first tab is selected below, so Troca_Aba also runs during construction
    // if another tab was current.
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &Frm_Solicitacao_Interna::Troca_Aba);

    linhas_->Configura();
    ui->SSTab1->setCurrentIndex(0);
    // The three loads share one guard: when one throws, those after it are skipped.
    Protegido(ctx_, [this] {
        Preenche_Abertos();
        funcionario_->Preenche();
        Carrega_Descricoes(ctx_);
    });
    ui->Txt_Matricula->textBox()->setFocus(Qt::OtherFocusReason);
}

// Defined here because the header only forward-declares the Ui class and DocumentLines, and
// unique_ptr needs the complete types to delete them.
Frm_Solicitacao_Interna::~Frm_Solicitacao_Interna() = default;

// Runs at opening and again after a successful save, so the second tab includes what was just
// stored. Cancela does not reload it.
void Frm_Solicitacao_Interna::Preenche_Abertos()
{
    Fill_List_Grid(
        *ui->Grid_Aberto,
        {{QStringLiteral("Id"), 0, QStringLiteral("id")},
         {QStringLiteral("Cod_mat"), 0, QStringLiteral("COD_MAT")},
         {QStringLiteral("Data"), 1200, QStringLiteral("Data")},
         {QStringLiteral("Funcionario"), 4000, QStringLiteral("nome"), Grid::AlignGeneral, true},
         {QStringLiteral("Material"), 2000, QStringLiteral("descricao")},
         {QStringLiteral("qtd"), 1000, QStringLiteral("qtd")},
         {QStringLiteral("Und"), 700, QStringLiteral("unidade")}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_Solicitacao_Em_Aberto")), 1,
        Mostra_Erros(ctx_));
}

// A number that is not found costs the user the lines already entered, because Cancela clears the
// whole screen before Refused is returned.
DocumentNumber::Found Frm_Solicitacao_Interna::Consulta_Solicitacao(const QString& numero)
{
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_solicitacao_CONSULTA"),
                                                  {{QStringLiteral("PID"), numero}}, Run::Dynaset);
    if (!rows.found()) {
        ctx_.MsgBox(QStringLiteral("Registro Não encontrado"), MessageService::Information);
        Cancela();
        return DocumentNumber::Found::Refused;
    }
    Mostra_Solicitacao(rows);
    return DocumentNumber::Found::Called;
}

// Needs at least one row, which the caller has checked. The requester is read from the first row
// only, while the whole set is loaded as lines.
void Frm_Solicitacao_Interna::Mostra_Solicitacao(const Rows& rows)
{
    // The stored requester, not the first employee of the same name.
    funcionario_->Mostra(rows.first().text(u"solicitado_por_ID"));
    linhas_->load(rows, {.codigo = u"id", .quantidade = u"qtd"});
    Mostra_Itens(true);
}

// Checks code, description and quantity in that order and stops at the first one missing, leaving
// the typed texts in place. A line that passes is stored before the entry fields are cleared,
// because its values are read from them.
void Frm_Solicitacao_Interna::Inclui_Linha()
{
    if (ui->txtref->Text().trimmed().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("O usuário está deixando informar o Referência do Produto!"),
                    MessageService::Information, MessageService::Ok, Sistema);
        Foco_Seguro(ui->txtref);
        return;
    }
    if (ui->txtdesc->Text().trimmed().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("O usuário está deixando de informar a Descrição de Produto!"),
                    MessageService::Information, MessageService::Ok, Sistema);
        return;
    }
    // Only text that parses as a quantity goes further, so the lines never hold an unread number.
    const auto quantidade = Quantity::parse(ui->txtqtd->Text().trimmed());
    if (!quantidade) {
        ctx_.MsgBox(QStringLiteral("O usuário está deixando de informar a Quantidade retirada!"),
                    MessageService::Information, MessageService::Ok, Sistema);
        Foco_Seguro(ui->txtqtd);
        return;
    }
    int row = linhas_->find(ui->txtref->Text());
    // Grid rows count from 1, so 0 or less means the material is not there yet. If a code already
    // stands in row 2, the new quantity is merged into row 2 and the item count stays as it was,
    // which is why only the other branch refreshes it.
    if (row > 0) {
        linhas_->merge(row, *quantidade);
    } else {
        DocumentLines::Line l;
        l.codigo = ui->txtref->Text().trimmed();
        l.descricao = ui->txtdesc->Text();
        l.quantidade = *quantidade;
        row = linhas_->append(std::move(l));
        Mostra_Itens();
    }
    linhas_->shade(row, ctx_.Zebra_Pesquisa);
    material_->Limpa();
    // The description list is reloaded after each line so that the type-ahead offers current
    // entries for the next one.
    Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    ScrollbarEnd(*ui->msgrid_produto);
    Foco_Seguro(ui->txtref);
}

void Frm_Solicitacao_Interna::Exclui_Linhas()
{
    // The count is refreshed whatever the answer to the question was; when nothing is removed it
    // shows the same number.
    Remove_Linhas(ctx_, *linhas_, Pergunta_Exclusao_Grid(), RemoveNo::Selecionada);
    Mostra_Itens();
}

void Frm_Solicitacao_Interna::Salva()
{
    // Must precede the checks: if leaving the number field has just recalled a request or cleared
    // the screen, this save stops instead of storing what the user has not seen yet.
    if (numero_->stopSave())
        return;
    // A document without lines would draw a number and store nothing.
    if (!Confere_Obrigatorios(ctx_, {{ui->Txt_Matricula, Vazio(ui->Txt_Matricula),
                                      QStringLiteral("Favor preencher nome do Funcionário")},
                                     {ui->txtref, linhas_->isEmpty(),
                                      QStringLiteral("Favor preencher os materiais")}}))
        return;
    Request s;
    s.numero = ui->Txt_Nota->Text().trimmed();
    s.funcionario = ui->Txt_Matricula->Text().trimmed();
    // The date is today's by the context's clock, for a recalled request as well as a new one.
    s.data = ctx_.clock->today();
    s.linhas.reserve(size_t(linhas_->count()));
    for (const DocumentLines::Line& l : linhas_->lines())
        s.linhas.push_back({l.codigo, l.quantidade});
    // A recalled request whose number has since been emptied is passed on as a new one.
    const bool altera = numero_->alterar() && !s.numero.isEmpty();
    SavedDocument feito;
    // On failure the method returns before anything is cleared, so the user can try again with the
    // same lines.
    if (!Protegido(ctx_, [&] { feito = Grava_Solicitacao(*ctx_.Base, s, altera); }))
        return;
    // The number is put on the screen while the message is up; Cancela clears the form right
    // after.
    ui->Txt_Nota->setText(feito.numero);
    Mensagem_Gravado(ctx_, feito);
    Cancela();
    Protegido(ctx_, [this] { Preenche_Abertos(); });
}

// The helpers keep state outside the widgets, such as the lookup's balance and the document's
// lines, so each is reset besides Limpa_Form. Mostra_Itens follows Configura because it counts the
// lines that Configura leaves.
void Frm_Solicitacao_Interna::Cancela()
{
    Limpa_Form(this);
    numero_->novo();
    funcionario_->Limpa();
    material_->Zera_Estoque();
    linhas_->Configura();
    Mostra_Itens();
    Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    ui->SSTab1->setCurrentIndex(0);
    // Focus is set explicitly because selecting a tab that is already current emits no signal, and
    // Troca_Aba would not run.
    Foco_Seguro(ui->Txt_Matricula);
}

void Frm_Solicitacao_Interna::Troca_Aba()
{
    Foco_Seguro(ui->Txt_Matricula);
}

// Zero bypasses the number mask and shows as a single "0"; carregado only chooses the mask for
// other counts.
void Frm_Solicitacao_Interna::Mostra_Itens(bool carregado)
{
    const int n = linhas_->count();
    ui->txtiten->setText(n == 0 ? QStringLiteral("0")
                                : Formata(double(n), carregado ? u"##00" : u"0#"));
}
