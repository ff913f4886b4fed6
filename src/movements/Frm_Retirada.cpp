/*
 * Records materials handed to an employee and takes them back. Lines gather in linhas_, where each
 * addition is compared with the balance material_ shows; Salva then stores them through
 * Grava_Retirada, which can still refuse for lack of stock. Two further tabs list movements, and a
 * double click there returns a material or reopens a return, after which both lists are read
 * again. Cancela is the common reset, used after a save and when a number is not found.
 */
#include "movements/Frm_Retirada.h"
#include "ui_Frm_Retirada.h"

#include "data/Formats.h"
#include "movements/DocumentLines.h"
#include "movements/DocumentLook.h"
#include "movements/DocumentNumber.h"
#include "movements/DocumentSteps.h"
#include "movements/EmployeePicker.h"
#include "movements/ListChoice.h"
#include "movements/MaterialLookup.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/ListGrid.h"
#include "toolkit/WaitCursor.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Pads to at least two digits and never cuts: 7 gives 07, 12 stays 12 and 123 stays 123.
QString Dois_Digitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Several handlers connected here use linhas_, which is created further down; they run on user
// actions, so it is enough that it exists before Configura_Linhas is called and the constructor
// ends.
Frm_Retirada::Frm_Retirada(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Retirada>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Retirada"));
    ui->Bt_Incluir->setRole(PictureButton::Novo);
    Papeis_Botoes({.pesquisaMaterial = ui->Bt_Pesquisa_Material,
                   .incluiLinha = ui->CmdIncluirGrid,
                   .excluiLinha = ui->CmdExcluirgrid});
    ui->Txt_Nota->setAlignment(Rotex_Text::Alinha_Centro);
    Rotulo_Saldo(ui->LBL_ESTOQUE);

    connect(ui->Txt_Nota, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    left_ = new FieldLeft(this);
    numero_ =
        new DocumentNumber(ctx_, *left_, {.campo = ui->Txt_Nota, .salvar = ui->BT_salvar},
                           [this](const QString& numero) { return Consulta_Retirada(numero); });
    funcionario_ =
        new EmployeePicker(ctx_, *this, *left_, {ui->Txt_Matricula, ui->Cbo_Funci, ui->Bt_Incluir});
    funcionario_->setNext(ui->txtref);
    material_ = new MaterialLookup(
        ctx_, *this, *left_,
        {ui->txtref, ui->txtdesc, ui->txtqtd, ui->LBL_ESTOQUE, ui->Bt_Pesquisa_Material},
        {.origem = 4, .cursorNoInicio = true});
    // A refused employee also clears the material being entered; the lines already in linhas_ are
    // not touched.
    funcionario_->setOnRefused([this] { material_->Limpa(); });

    connect(ui->CmdIncluirGrid, &QAbstractButton::clicked, this, &Frm_Retirada::Inclui_Linha);
    connect(ui->CmdExcluirgrid, &QAbstractButton::clicked, this, &Frm_Retirada::Exclui_Linhas);
    // Keeps the selected line in step with the grid's current row; Exclui_Linhas removes by that
    // selection, not by marks.
    Liga_Clique(*ui->msgrid_produto, *this,
                [this] { linhas_->setSelected(ui->msgrid_produto->Row()); });
    Liga_Escolha(*ui->Grid_Aberto, *this, ChoiceBy::DoubleClick, [this](int row) { Devolve(row); });
    Liga_Escolha(*ui->Grid_Retirados, *this, ChoiceBy::DoubleClick,
                 [this](int row) { Reabre(row); });
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &Frm_Retirada::Troca_Aba);

    linhas_ = std::make_unique<DocumentLines>(
        *ui->msgrid_produto, std::vector<DocumentLines::Column>{
                                 {QStringLiteral("Código"), 1000, DocumentLines::Field::Codigo},
                                 {QStringLiteral("Material"), 4000, DocumentLines::Field::Descricao,
                                  Grid::AlignGeneral, true},
                                 {QStringLiteral("Qtd"), 2500, DocumentLines::Field::Quantidade}});
    for (Grid* g : {ui->msgrid_produto, ui->Grid_Aberto, ui->Grid_Retirados})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // F1 opens the material search from this screen, the same object that the search button was
    // given to.
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }},
                       .keys = {{Qt::Key_F1, [this] { material_->Pesquisa(); }}},
                       .highlight = {ui->Cbo_Funci}});
    Protegido(ctx_, [this] { Preenche_Listas(); });
    Configura_Linhas();
    ui->SSTab1->setCurrentIndex(0);
    // Guarded apart from the lists above, so that a failure in reading those does not keep the
    // employee names from being loaded.
    Protegido(ctx_, [this] {
        funcionario_->Preenche();
        Carrega_Descricoes(ctx_);
    });
    Foco_Seguro(ui->Txt_Matricula);
}

// Defined where the Ui class and DocumentLines are complete, as the unique_ptr members need in
// order to delete them.
Frm_Retirada::~Frm_Retirada() = default;

// The focus set in the constructor is asked for before the window is visible, so it is asked for
// again each time the dialog is shown.
void Frm_Retirada::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Foco_Seguro(ui->Txt_Matricula);
}

void Frm_Retirada::Configura_Linhas()
{
    linhas_->Configura();
}

void Frm_Retirada::Troca_Aba()
{
    Foco_Seguro(ui->Txt_Matricula);
    // Where the number cannot take it, the list does, so that Space reaches its rows.
    // (After the switch: the page is shown only then.)
    QTimer::singleShot(0, this, [this] {
        // Read when the timer fires and not when the tab changed, so after quick switches the
        // focus goes to the list of the page now shown. On the first tab nothing more is done.
        const int aba = ui->SSTab1->currentIndex();
        if (aba == 1)
            Foco_Seguro(ui->Grid_Aberto);
        else if (aba == 2)
            Foco_Seguro(ui->Grid_Retirados);
    });
}

// The handlers depend on the column positions: Devolve reads id, material code, employee and
// description from columns 0 to 3 of Grid_Aberto, and Reabre reads id and code from columns 0 and
// 1 of Grid_Retirados. The first two have width 0 and only carry keys. The second list is asked
// for with today's date.
void Frm_Retirada::Preenche_Listas()
{
    WaitCursor espera;
    Fill_List_Grid(
        *ui->Grid_Aberto,
        {{QStringLiteral("Id"), 0, QStringLiteral("id")},
         {QStringLiteral("Cod_mat"), 0, QStringLiteral("COD_MAT")},
         {QStringLiteral("Funcionario"), 3550, QStringLiteral("nome"), Grid::AlignGeneral, true},
         {QStringLiteral("Material"), 3500, QStringLiteral("descricao")},
         {QStringLiteral("qtd"), 600, QStringLiteral("qtd")},
         {QStringLiteral("Data"), 1000, QStringLiteral("Data")}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_Mov_Em_Aberto")), 1, Mostra_Erros(ctx_));
    Fill_List_Grid(
        *ui->Grid_Retirados,
        {{QStringLiteral("Id"), 0, QStringLiteral("id")},
         {QStringLiteral("Cod_mat"), 0, QStringLiteral("COD_MAT")},
         {QStringLiteral("Funcionario"), 3950, QStringLiteral("nome"), Grid::AlignGeneral, true},
         {QStringLiteral("Material"), 3800, QStringLiteral("descricao")},
         {QStringLiteral("qtd"), 900, QStringLiteral("qtd")}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_Mov_Em_retirados"),
                       {{QStringLiteral("pdata"), Formata(ctx_.clock->today())}}),
        1, Mostra_Erros(ctx_));
    // Dates whole, whatever the desktop font.
    ui->Grid_Aberto->setColWidth(5, Largura_Legivel(*ui->Grid_Aberto, 1000, u"00/00/00000"));
}

// An unknown number is refused here, not kept for a new withdrawal: the user is told and Cancela
// clears the form, the number included.
DocumentNumber::Found Frm_Retirada::Consulta_Retirada(const QString& numero)
{
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Movimento_CONSULTA"),
                                                  {{QStringLiteral("PID"), numero}}, Run::Dynaset);
    if (!rows.found()) {
        ctx_.MsgBox(QStringLiteral("Registro Não encontrado"), MessageService::Information);
        Cancela();
        return DocumentNumber::Found::Refused;
    }
    // The employee is the same for the whole withdrawal, so the first row is enough; every row
    // then goes into linhas_.
    funcionario_->Mostra(rows.first().text(u"Retirado_por_ID"));
    // A returned line no longer counts in the balance.
    linhas_->load(rows, {.codigo = u"id",
                         .quantidade = u"qtd",
                         .counts = DocumentLines::Counts::UnlessReturned,
                         .devolvido = u"devolvido"});
    ui->txtiten->setText(Dois_Digitos(linhas_->count()));
    return DocumentNumber::Found::Called;
}

// An empty list shows a single 0, the same text Cancela sets, while any other count has two
// digits.
void Frm_Retirada::Mostra_Itens()
{
    ui->txtiten->setText(linhas_->isEmpty() ? QStringLiteral("0") : Dois_Digitos(linhas_->count()));
}

// Keeps one line per material code: a code already in the list has its quantity raised. The entry
// fields are cleared only at the end, so each refusal leaves them as typed for correction.
void Frm_Retirada::Inclui_Linha()
{
    // A code typed and not yet left is looked up first, so the line gets its own material.
    Run_Focused_Left(ui->CmdIncluirGrid);
    const QString titulo = QStringLiteral("Mensagem de Sistema");
    if (material_->codigo().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("O usuário está deixando informar o Referência do Produto!"),
                    MessageService::Information, MessageService::Ok, titulo);
        Foco_Seguro(ui->txtref);
        return;
    }
    if (material_->descricao().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("O usuário está deixando de informar a Descrição de Produto!"),
                    MessageService::Information, MessageService::Ok, titulo);
        return;
    }
    if (material_->quantidade().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("O usuário está deixando de informar a Quantidade retirada!"),
                    MessageService::Information, MessageService::Ok, titulo);
        Foco_Seguro(ui->txtqtd);
        return;
    }
    const auto quantidade = Quantity::parse(material_->quantidade());
    // Rows count from 1, so a result above 0 means the material already has a line.
    const int row = linhas_->find(material_->codigo());
    // What the withdrawal would take from the balance shown, with this material's line.
    Quantity pedida = quantidade.value_or(Quantity());
    // Adds what the line holds beyond its guardada part, which the balance shown already reflects.
    // An unsaved line of 4 plus 2 more asks for 6 and is refused at a balance of 5; a line of 5
    // with 5 already stored plus 2 more asks for only 2 and passes at a balance of 3.
    if (row > 0)
        pedida += linhas_->line(row).quantidade - linhas_->line(row).guardada;
    // Text that does not parse skips this test, so it gets the invalid quantity message below and
    // not one about stock. Asking for exactly the balance is allowed.
    if (quantidade && pedida > material_->saldo()) {
        Mensagem_Estoque(ctx_);
        Foco_Seguro(ui->txtqtd);
        return;
    }
    // The empty case is tested first, since the comparison reads the parsed value. Zero and
    // negative amounts are refused here.
    if (!quantidade || *quantidade <= Quantity()) {
        ctx_.MsgBox(QStringLiteral("Atencao, quantidade Invalida"), MessageService::Information);
        Foco_Seguro(ui->txtqtd);
        return;
    }
    // Holds the row to shade: the existing one after a merge, or the one append returns. Only an
    // append changes the item count.
    int tocada = row;
    if (row > 0) {
        linhas_->merge(row, *quantidade);
    } else {
        DocumentLines::Line l;
        l.codigo = material_->codigo();
        l.descricao = material_->descricao();
        l.quantidade = *quantidade;
        l.quantidadeTexto = quantidade->padded();
        tocada = linhas_->append(std::move(l));
        ui->txtiten->setText(Dois_Digitos(linhas_->count()));
    }
    linhas_->shade(tocada, ctx_.Zebra_Pesquisa);
    // Comes after the line has taken its code and description, because those are read from
    // material_ and this clears them.
    material_->Limpa();
    Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    ScrollbarEnd(*ui->msgrid_produto);
    Foco_Seguro(ui->txtref);
}

// Removes the selected line. The count is rewritten unless the user cancelled the question.
void Frm_Retirada::Exclui_Linhas()
{
    if (Remove_Linhas(ctx_, *linhas_, Pergunta_Exclusao_Grid(), RemoveNo::Selecionada) !=
        MessageService::AnswerCancel)
        Mostra_Itens();
}

// The checks run before anything is stored, and the form is emptied only after success. Leaving at
// any earlier point keeps the employee and the lines on the screen.
void Frm_Retirada::Salva()
{
    if (numero_->stopSave())
        return;
    // A document without lines would draw a number and store nothing.
    if (!Confere_Obrigatorios(ctx_, {{ui->Txt_Matricula, funcionario_->codigo().isEmpty(),
                                      QStringLiteral("Favor preencher nome do Funcionário")},
                                     {ui->txtref, linhas_->isEmpty(),
                                      QStringLiteral("Favor preencher os materiais")}}))
        return;
    // Taken before Cancela, whose call to novo() starts a new document.
    const bool alterar = numero_->alterar();
    Withdrawal retirada{ui->Txt_Nota->Text(), funcionario_->codigo(), ctx_.clock->today(), {}};
    retirada.linhas.reserve(size_t(linhas_->count()));
    for (const DocumentLines::Line& l : linhas_->lines())
        retirada.linhas.push_back({l.codigo, l.quantidade});
    SavedDocument feito;
    // Inclui_Linha compared with the balance shown at that moment, so the save can still find too
    // little stock. StockRefusal is caught here, outside Protegido, because it names the material
    // that was short; the form stays open for the quantity to be changed.
    try {
        if (!Protegido(ctx_, [&] { feito = Grava_Retirada(*ctx_.Base, retirada, alterar); }))
            return;
    } catch (const StockRefusal& recusa) {
        Mensagem_Estoque(ctx_, recusa.codigo(), recusa.descricao());
        return;
    }
    // Shows the number the save returned while the message is up; the reset that follows clears
    // it.
    ui->Txt_Nota->setText(feito.numero);
    Mensagem_Gravado(ctx_, feito);
    Cancela();
    Protegido(ctx_, [this] { Preenche_Listas(); });
}

// Clearing the form's fields is not enough: the picker, the number, the balance and the lines keep
// state of their own and are reset one by one.
void Frm_Retirada::Cancela()
{
    Limpa_Form(this);
    funcionario_->Limpa();
    ui->txtiten->setText(QStringLiteral("0"));
    numero_->novo();
    material_->Zera_Estoque();
    // Read before the lines are reset and put back afterwards, so the reset does not change which
    // row number counts as selected.
    const int selecionada = linhas_->selected();
    Configura_Linhas();
    linhas_->setSelected(selecionada);
    Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    Foco_Seguro(ui->Txt_Matricula);
    // Coming from another tab, this triggers Troca_Aba, which asks for the focus on Txt_Matricula
    // once more.
    ui->SSTab1->setCurrentIndex(0);
}

// Acts only on a row with an id and only after a Yes. The question names the material and the
// employee, since one employee may have several open rows.
void Frm_Retirada::Devolve(int row)
{
    Grid& g = *ui->Grid_Aberto;
    if (g.TextMatrix(row, 0).isEmpty())
        return;
    const QString pergunta = QStringLiteral("Retorno de material!") + g.TextMatrix(row, 3) +
                             QStringLiteral("\r\nFunc: ") + g.TextMatrix(row, 2) +
                             QStringLiteral("\r\nEfetuar entrada do material?");
    if (ctx_.MsgBox(pergunta, MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Mensagem de Sistema")) != MessageService::AnswerYes)
        return;
    const QString id = g.TextMatrix(row, 0);
    const QString cod = g.TextMatrix(row, 1);
    // Return and refresh share one guard: if the return fails, the lists are not read again. The
    // id and code were copied beforehand because Preenche_Listas refills the grid they came from.
    Protegido(ctx_, [&] {
        Devolve_Material(*ctx_.Base, id, cod);
        Preenche_Listas();
    });
}

// The reverse of Devolve: puts a returned material back among the open ones. The row must have an
// id, and the user must answer Yes.
void Frm_Retirada::Reabre(int row)
{
    Grid& g = *ui->Grid_Retirados;
    // The cell double-clicked, or the current one for Space.
    const int col = g.MouseRow() == row ? g.MouseCol() : g.Col();
    if (g.TextMatrix(row, 0).isEmpty())
        return;
    // The question quotes the chosen cell, so a double click on the description names the
    // material. With no current column the index may be negative, and column 0 is used instead.
    const QString pergunta = QStringLiteral("Retorno de material!") +
                             g.TextMatrix(row, std::max(col, 0)) +
                             QStringLiteral("\r\nRetornar em abertos?");
    if (ctx_.MsgBox(pergunta, MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Mensagem de Sistema")) != MessageService::AnswerYes)
        return;
    const QString id = g.TextMatrix(row, 0);
    const QString cod = g.TextMatrix(row, 1);
    // The refresh follows inside the same guard, so the row moves between the two lists only once
    // the reopening has gone through.
    Protegido(ctx_, [&] {
        Reabre_Material(*ctx_.Base, id, cod);
        Preenche_Listas();
    });
}
