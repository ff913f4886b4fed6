/*
 * Drives the order entry screen, keeping the header in widgets and the order lines in linhas_. An
 * order reaches the form by its number through Consulta_Pedido and Mostra_Pedido, or as a draft
 * through Prepara; both load the lines and then refresh the totals. New lines go from the entry
 * fields through Inclui_Linha, which works out the line total again instead of relying on the one
 * shown. Salva checks the form, copies it into an Order with Documento, stores it and then empties
 * the screen through Cancela. Code that changes linhas_ must call Mostra_Totais afterwards, since
 * the count and sum are not updated by themselves.
 */
#include "movements/Frm_Pedido_Material.h"
#include "movements/Rascunho_Pedido.h"
#include "ui_Frm_Pedido_Material.h"

#include "data/Formats.h"
#include "data/Quantity.h"
#include "movements/DocumentLines.h"
#include "movements/DocumentLook.h"
#include "movements/DocumentNumber.h"
#include "movements/DocumentSteps.h"
#include "movements/ListChoice.h"
#include "movements/MaterialLookup.h"
#include "movements/OrderSave.h"
#include "movements/SupplierLookup.h"
#include "registries/Frm_Produtos.h"
#include "shell/Frm_Principal.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/ListGrid.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Two looks for amounts: this one, with the currency sign, is for computed totals, while
// Valor_Digitado leaves the sign out because it is written back into a field the user goes on
// typing in.
constexpr QStringView Moeda = u"R$ ###,###,##0.00";
constexpr QStringView Valor_Digitado = u"###,###,##0.00";

using Field = DocumentLines::Field;

// The code column has width 0, so it takes no room; the handlers read the code from the line
// itself. The untitled last column shows the mark that Clique_Linha toggles and Exclui_Linhas acts
// on.
std::vector<DocumentLines::Column> Colunas_Linhas()
{
    return {{QStringLiteral("Cod Produto"), 0, Field::Codigo, Grid::AlignGeneral, true},
            {QStringLiteral("Qtde"), 430, Field::Quantidade, Grid::AlignCenter, true},
            {QStringLiteral("Descrição"), 3000, Field::Descricao, Grid::AlignGeneral, true},
            {QStringLiteral("Valor"), 1100, Field::Unitario, Grid::AlignRight, true},
            {QStringLiteral("Valor Total"), 1500, Field::Valor, Grid::AlignRight, true},
            {QString(), 400, Field::Marca, Grid::AlignCenter, true}};
}

} // namespace

// The order of construction matters: setupUi makes the widgets that everything else is given,
// linhas_ must exist before Configura and Mostra_Totais run, and left_ must exist before the
// number, supplier and material helpers that receive it.
Frm_Pedido_Material::Frm_Pedido_Material(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Pedido_Material>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Pedido_Material"));
    ui->SSTab1->setCurrentIndex(0);
    Papeis_Botoes({.pesquisaFornecedor = ui->Bt_Pesquisa_Fone,
                   .incluiFornecedor = ui->Bt_Inclui_Forne,
                   .pesquisaMaterial = ui->Bt_Pesquisa_Material,
                   .incluiMaterial = ui->Bt_Inclui_Material,
                   .incluiLinha = ui->CmdIncluirGrid,
                   .excluiLinha = ui->CmdExcluirgrid});
    ui->Bt_Imprimir->setRole(PictureButton::Imprimir);

    // Starts from a copy of the button's own palette, so only the text colour changes. Option1 is
    // the choice that marks the document as a quotation.
    QPalette vermelho = ui->Option1->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    ui->Option1->setPalette(vermelho);
    ui->TxtCodigo->setAlignment(Rotex_Text::Alinha_Centro);
    ui->TxtCodigo_produto->setAlignment(Rotex_Text::Alinha_Centro);
    Mostrador(ui->TxtFornecedor);
    Mostrador(ui->Txtproduto);
    Campo_Calculado(ui->Txt_TOTAL);

    // The key arrives by reference, so what the filter returns replaces the key typed.
    connect(ui->Txt_Pedido, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    connect(ui->Txt_Valor, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Valor(k); });
    Limita_Decimais(ui->Txt_Valor, 2);
    // The filter goes on the inner line edits because eventFilter compares the watched object with
    // exactly these pointers; installed on the outer controls, neither comparison would match.
    ui->TxtCodigo->textBox()->installEventFilter(this);
    ui->Txt_Valor->textBox()->installEventFilter(this);

    linhas_ = std::make_unique<DocumentLines>(*ui->MSFGProdutos, Colunas_Linhas());
    No_Highlight(*ui->MSFGProdutos);
    for (Grid* g : {ui->MSFGProdutos, ui->Grid_Aberto_1, ui->Grid_Aberto})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Shared by the number, supplier and material helpers and by the watch on Txt_Valor, so all
    // the work done on leaving a field goes through one object.
    left_ = new FieldLeft(this);
    numero_ = new DocumentNumber(ctx_, *left_,
                                 {.campo = ui->Txt_Pedido,
                                  .salvar = ui->BT_salvar,
                                  .semConsulta = {ui->BT_Localiza, ui->BT_cancelar, ui->BT_Sair}},
                                 [this](const QString& numero) { return Consulta_Pedido(numero); });
    // Leaving the unit value normalises it and shows the line total, before the user reaches the
    // button that adds the line.
    left_->watch(ui->Txt_Valor, [this](QWidget*) { Calcula_Total_Linha(); });
    fornecedor_ = new SupplierLookup(
        ctx_, *this, *left_,
        {ui->TxtCodigo, ui->TxtFornecedor, ui->Bt_Pesquisa_Fone, ui->Bt_Inclui_Forne}, 8);
    // Leaving the code for a search button, Cancel or Exit is no request to look it up.
    fornecedor_->setSkipFor({ui->BT_Localiza, ui->BT_cancelar, ui->BT_Sair, ui->Bt_Pesquisa_Fone,
                             ui->Bt_Pesquisa_Material});
    fornecedor_->setNext(ui->txt_Condicao);
    fornecedor_->setFocusAfterInclude(false);
    // The null pointer stands where a screen with a stock balance passes its balance label; an
    // order adds to stock, so nothing is compared with a balance here.
    material_ =
        new MaterialLookup(ctx_, *this, *left_,
                           MaterialLookup::Controls{ui->TxtCodigo_produto, ui->Txtproduto,
                                                    ui->TxtQtd, nullptr, ui->Bt_Pesquisa_Material},
                           MaterialLookup::Options{.origem = 9, .reconsultaCodigo = false});

    connect(ui->Bt_Inclui_Material, &QToolButton::clicked, this,
            &Frm_Pedido_Material::Inclui_Material);
    connect(ui->CmdIncluirGrid, &QToolButton::clicked, this, &Frm_Pedido_Material::Inclui_Linha);
    connect(ui->CmdExcluirgrid, &QToolButton::clicked, this, &Frm_Pedido_Material::Exclui_Linhas);
    // A single click marks an order line, while the two lists need a double click because theirs
    // replaces or fills what is on the entry tab.
    Liga_Escolha(*ui->MSFGProdutos, *this, ChoiceBy::Click, [this](int r) { Clique_Linha(r); });
    Liga_Escolha(*ui->Grid_Aberto_1, *this, ChoiceBy::DoubleClick,
                 [this](int r) { Abre_Pedido_Aberto(r); });
    Liga_Escolha(*ui->Grid_Aberto, *this, ChoiceBy::DoubleClick,
                 [this](int r) { Abre_Solicitacao(r); });
    connect(ui->Bt_Imprimir, &QToolButton::clicked, this, &Frm_Pedido_Material::Imprime);
    // BT_Localiza shows its picture and does nothing of its own; F1 is not a key here.
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .pesquisar = ui->BT_Localiza,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }}});

    // The lines are set up before the totals are shown, because Mostra_Totais reads the count and
    // the sum from linhas_.
    linhas_->Configura();
    Mostra_Totais();
    ui->Lbl_DATA->setText(Formata(ctx_.clock->today()));
    Frm_Principal::Escreve_Titulo(this, QStringLiteral("Cadastro Gerais - [ Entrada de Material]"));
    Protegido(ctx_, [this] { Preenche_Abertos(); });
    ui->Txt_Pedido->textBox()->setFocus(Qt::OtherFocusReason);
}

// Defined here, where Ui::Frm_Pedido_Material and DocumentLines are complete types; unique_ptr
// cannot delete them from the header, which only declares them.
Frm_Pedido_Material::~Frm_Pedido_Material() = default;

// Only reacts to focus and never consumes the event: everything is passed on to QDialog, so the
// fields keep their normal behaviour. The delayed selection has the line edit as its context, so
// it is dropped if that widget is destroyed first.
bool Frm_Pedido_Material::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->TxtCodigo->textBox()) {
            // After the click has placed the caret.
            QTimer::singleShot(0, ui->TxtCodigo->textBox(), &QLineEdit::selectAll);
        } else if (watched == ui->Txt_Valor->textBox()) {
            Formata_Valor();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The column order is a contract with the double-click handlers: Abre_Solicitacao takes the
// material code from column 0 and the quantity from column 4 of Grid_Aberto, and
// Abre_Pedido_Aberto takes the order number from column 0 of Grid_Aberto_1. Moving a column means
// changing them too.
void Frm_Pedido_Material::Preenche_Abertos()
{
    Fill_List_Grid(
        *ui->Grid_Aberto,
        {{QStringLiteral("Cod_mat"), 0, QStringLiteral("COD_MAT")},
         {QStringLiteral("Data"), 0, QStringLiteral("Data")},
         {QStringLiteral("Funcionario"), 4000, QStringLiteral("nome"), Grid::AlignGeneral, true},
         {QStringLiteral("Material"), 2000, QStringLiteral("descricao")},
         {QStringLiteral("qtd"), 1000, QStringLiteral("qtd")}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_Solicitacao_Em_Aberto")), 1,
        Mostra_Erros(ctx_));
    Fill_List_Grid(
        *ui->Grid_Aberto_1,
        {{QStringLiteral("Pedido"), 1000, QStringLiteral("pedido")},
         {QStringLiteral("Data"), Largura_Legivel(*ui->Grid_Aberto_1, 1000, u"00/00/0000"),
          QStringLiteral("data_pedido")},
         {QStringLiteral("Fornecedor"), 4000, QStringLiteral("razao"), Grid::AlignGeneral, true}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_CONSULTA_PEDIDOS_ABERTOS"), {}, u"pedido"), 1,
        Mostra_Erros(ctx_));
}

// An unknown number gives None without a message and without clearing the form, so the number
// typed stays for a new order. Called is answered only after the order has been put on the screen.
DocumentNumber::Found Frm_Pedido_Material::Consulta_Pedido(const QString& numero)
{
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_pedido"),
                                                  {{QStringLiteral("ppedido"), numero}});
    if (!rows.found())
        return DocumentNumber::Found::None;
    Mostra_Pedido(rows);
    return DocumentNumber::Found::Called;
}

// Cancela comes first so that no field, number or line of an earlier document survives, and so
// that the draft is saved as a new one. Everything set before that call would be lost.
void Frm_Pedido_Material::Prepara(const Rascunho_Pedido& r)
{
    Cancela();
    (r.cotacao ? ui->Option1 : ui->Option2)->setChecked(true);
    ui->TxtCodigo->setText(r.fornecedor);
    ui->TxtFornecedor->setText(r.razao);
    std::vector<DocumentLines::Line> linhas;
    linhas.reserve(r.linhas.size());
    for (const Rascunho_Pedido::Linha& l : r.linhas) {
        DocumentLines::Line linha;
        linha.codigo = l.codigo;
        linha.descricao = l.descricao;
        linha.quantidade = l.quantidade;
        linha.quantidadeTexto = l.quantidade.padded();
        linha.unitario = l.unitario;
        // The total is quantity times unit value: 3 at 2,50 gives 7,50. A draft line without a
        // unit value gets a zero total, while unitario itself stays empty, so "no price" can still
        // be told from a price of zero.
        const auto valor =
            l.unitario ? Money::times(l.quantidade.text(), *l.unitario) : std::nullopt;
        linha.valor = valor.value_or(Money());
        linhas.push_back(std::move(linha));
    }
    linhas_->load(std::move(linhas));
    Mostra_Totais();
    ScrollbarEnd(*ui->MSFGProdutos);
}

// Needs at least one row, which Consulta_Pedido has checked. The header is taken from the first
// row only, and the whole result is then loaded as lines.
void Frm_Pedido_Material::Mostra_Pedido(const Rows& rows)
{
    const Rows::Row r = rows.first();
    ui->Lbl_DATA->setText(r.text(u"data_pedido"));
    ui->TxtCodigo->setText(r.text(u"cod_forne"));
    ui->TxtFornecedor->setText(r.text(u"razao"));
    ui->txt_Condicao->setText(r.text(u"Cond_Pgto"));
    ui->Txt_Prazo->setText(r.text(u"Prazo_Entrega"));
    ui->txt_IPI->setText(r.text(u"ipi"));
    ui->Txt_Solicitante->setText(r.text(u"Solicitante"));
    // A null type counts as false and selects Option2, the same as an order that is not a
    // quotation.
    const QVariant tipo = r.value(u"Tipo_pedido");
    (!tipo.isNull() && tipo.toBool() ? ui->Option1 : ui->Option2)->setChecked(true);

    // The line totals come from the stored Valor column and are not worked out again from quantity
    // and unit value.
    linhas_->load(rows, {.codigo = u"cod_produto",
                         .quantidade = u"quantidade",
                         .unitario = u"Valor_Unitario",
                         .valor = u"Valor",
                         .look = DocumentLines::QuantityLook::Plain});
    Mostra_Totais();
    ScrollbarEnd(*ui->MSFGProdutos);
}

void Frm_Pedido_Material::Inclui_Material()
{
    ctx_.screens->open<Frm_Produtos>(ctx_, this);
}

// Called when Txt_Valor receives the focus, for instance after its text was set by code. Text that
// does not parse is left as it stands, so the user can correct it.
void Frm_Pedido_Material::Formata_Valor()
{
    const QString texto = ui->Txt_Valor->Text().trimmed();
    if (const auto v = Money::parse(texto))
        ui->Txt_Valor->setText(Formata(*v, Valor_Digitado));
}

// Runs when Txt_Valor is left. With quantity 3 and value 2,5 the field becomes 2,50 and Txt_TOTAL
// shows R$ 7,50. If either entry is blank, or the value or the product cannot be worked out,
// Txt_TOTAL keeps its text; Inclui_Linha therefore does its own calculation.
void Frm_Pedido_Material::Calcula_Total_Linha()
{
    Valida_Valor(ctx_, ui->Txt_Valor, true);
    const QString valor = ui->Txt_Valor->Text().trimmed();
    const QString qtd = ui->TxtQtd->Text().trimmed();
    if (valor.isEmpty() || qtd.isEmpty())
        return;
    const auto unitario = Money::parse(valor);
    if (!unitario)
        return;
    ui->Txt_Valor->setText(Formata(*unitario, Valor_Digitado));
    if (const auto total = Money::times(qtd, *unitario))
        ui->Txt_TOTAL->setText(Formata(*total, Moeda));
}

// Checks code, quantity, description and total in that order, and clears the entry fields only
// after the line is in, so a refused line keeps what was typed. There is no search for an equal
// code: the same material added twice makes two lines, which may differ in price.
void Frm_Pedido_Material::Inclui_Linha()
{
    if (ui->TxtCodigo_produto->Text().trimmed().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Favor preencher o codigo do produto"));
        Foco_Seguro(ui->TxtCodigo_produto);
        return;
    }
    const QString qtd = ui->TxtQtd->Text().trimmed();
    const auto quantidade = Quantity::parse(qtd);
    if (!quantidade) {
        ctx_.MsgBox(QStringLiteral("Favor preencher a quantidade"));
        Foco_Seguro(ui->TxtQtd);
        return;
    }
    // Stops without a message: the description is filled in by the material lookup or by a clicked
    // line, so an empty one means the code has not been matched to a material yet.
    if (ui->Txtproduto->text().trimmed().isEmpty())
        return;
    DocumentLines::Line l;
    l.codigo = ui->TxtCodigo_produto->Text().trimmed();
    l.descricao = ui->Txtproduto->text();
    l.quantidade = *quantidade;
    l.quantidadeTexto = quantidade->padded();
    // The unit value is optional. Blank or unreadable text leaves it empty, and the line can still
    // be added.
    l.unitario = Money::parse(ui->Txt_Valor->Text().trimmed());
    // The line total is quantity times unit value, also when the quantity was changed
    // after the total was shown.
    const auto calculado = l.unitario ? Money::times(qtd, *l.unitario) : std::nullopt;
    // Without a usable product the total comes from Txt_TOTAL, which Clique_Linha fills from the
    // line it copies, and is zero if that does not parse either.
    l.valor = calculado ? *calculado : Money::parse(ui->Txt_TOTAL->Text()).value_or(Money());
    // A unit value whose product could not be computed is passed as an empty amount, not as the
    // fallback above, so the check can tell a failed multiplication from a real total. The sum of
    // the lines already in the list goes along with it.
    if (!Confere_Total(ctx_, l.unitario && !calculado ? std::nullopt : std::optional(l.valor),
                       linhas_->total(), ui->Txt_Valor))
        return;
    linhas_->append(std::move(l));
    Mostra_Totais();
    for (Rotex_Text* t : {ui->TxtCodigo_produto, ui->TxtQtd, ui->Txt_TOTAL, ui->Txt_Valor})
        t->setText(QString());
    ui->Txtproduto->clear();
    ScrollbarEnd(*ui->MSFGProdutos);
    // Enabled before the focus is moved, because a disabled field cannot take the focus.
    ui->TxtCodigo_produto->setEnabled_(true);
    Foco_Seguro(ui->TxtCodigo_produto);
}

// Lines count from 1, so the row equal to count() is the last line and rows beyond it have none
// behind them. The click both toggles the mark and copies the line into the entry fields; the line
// itself stays in the list, and Txt_Valor is not filled.
void Frm_Pedido_Material::Clique_Linha(int row)
{
    if (row > linhas_->count())
        return;
    linhas_->toggleMark(row);
    const DocumentLines::Line& l = linhas_->line(row);
    ui->TxtCodigo_produto->setText(l.codigo);
    ui->TxtQtd->setText(l.quantidadeTexto);
    ui->Txtproduto->setText(l.descricao);
    ui->Txt_TOTAL->setText(Formata(l.valor, Moeda));
}

// Removes the marked lines, not the current one. The totals are refreshed whatever the answer was,
// which changes nothing if no line went.
void Frm_Pedido_Material::Exclui_Linhas()
{
    Remove_Linhas(ctx_, *linhas_, Pergunta_Exclusao_Banco(), RemoveNo::Marcadas);
    Mostra_Totais();
    Foco_Seguro(ui->TxtCodigo_produto);
}

// A blank first cell means the row holds no order. The number goes through numero_->call, so the
// order is called back by the same object that Salva later asks whether this is a change.
void Frm_Pedido_Material::Abre_Pedido_Aberto(int row)
{
    const Grid& g = *ui->Grid_Aberto_1;
    if (g.TextMatrix(row, 0).trimmed().isEmpty())
        return;
    numero_->call(g.TextMatrix(row, 0));
    ui->SSTab1->setCurrentIndex(0);
}

void Frm_Pedido_Material::Abre_Solicitacao(int row)
{
    const Grid& g = *ui->Grid_Aberto;
    if (g.TextMatrix(row, 0).trimmed().isEmpty())
        return;
    ui->SSTab1->setCurrentIndex(0);
    ui->TxtCodigo_produto->setText(g.TextMatrix(row, 0));
    // The lookup runs between setting the code and setting the quantity: it needs the code, and it
    // also holds TxtQtd, so writing the requested quantity afterwards makes sure that it is the
    // one left. The focus then goes to the unit value, which the request does not supply.
    Protegido(ctx_, [this] { material_->Consulta_Codigo(); });
    ui->TxtQtd->setText(g.TextMatrix(row, 4));
    Foco_Seguro(ui->Txt_Valor);
}

// Asks whether the report screen is registered before opening it, and otherwise tells the user.
// The number is captured by value and handed over as the dialog property "pedido", the name the
// report has to read.
void Frm_Pedido_Material::Imprime()
{
    const QString numero = ui->Txt_Pedido->Text().trimmed();
    if (!ctx_.screens->has(QStringLiteral("DR_PEDIDO"))) {
        ctx_.MsgBox(QStringLiteral("O documento do pedido estará disponível em uma próxima versão "
                                   "do sistema."),
                    MessageService::Information);
        return;
    }
    ctx_.screens->open(QStringLiteral("DR_PEDIDO"), ctx_, this,
                       [numero](QDialog& d) { d.setProperty("pedido", numero); });
}

// Takes a snapshot for saving. Quantities and amounts come from linhas_ as typed values and not
// from the grid's text, and the marks are left out.
Order Frm_Pedido_Material::Documento() const
{
    Order p;
    p.numero = ui->Txt_Pedido->Text().trimmed();
    p.fornecedor = ui->TxtCodigo->Text().trimmed();
    p.data = ui->Lbl_DATA->text();
    p.condicao = ui->txt_Condicao->Text();
    p.prazo = ui->Txt_Prazo->Text();
    p.ipi = ui->txt_IPI->Text();
    p.solicitante = ui->Txt_Solicitante->Text();
    p.cotacao = ui->Option1->isChecked();
    p.linhas.reserve(size_t(linhas_->count()));
    for (const DocumentLines::Line& l : linhas_->lines())
        p.linhas.push_back({l.codigo, l.quantidade, l.unitario, l.valor});
    return p;
}

void Frm_Pedido_Material::Salva()
{
    if (numero_->stopSave())
        return;
    // Must come before Documento, which reads the date from this label. An order called back keeps
    // the date it was loaded with; only a blank one becomes today.
    if (ui->Lbl_DATA->text().trimmed().isEmpty())
        ui->Lbl_DATA->setText(Formata(ctx_.clock->today()));
    // A document without lines would draw a number and store nothing.
    if (!Confere_Obrigatorios(
            ctx_, {{ui->TxtCodigo, Vazio(ui->TxtCodigo),
                    QStringLiteral("Favor preencher o fornecedor"), MessageService::NoIcon},
                   {ui->TxtCodigo_produto, linhas_->isEmpty(),
                    QStringLiteral("Favor preencher os materiais"), MessageService::NoIcon}}))
        return;
    const Order p = Documento();
    // A number alone does not make this a change: a typed number that no order has still belongs
    // to a new document, so numero_ decides.
    const bool altera = !p.numero.isEmpty() && numero_->alterar();
    SavedDocument feito;
    // On failure the form is left untouched, so the user can correct it and save again without
    // retyping.
    if (!Protegido(ctx_, [&] { feito = Grava_Pedido(*ctx_.Base, p, altera); }))
        return;
    // The number is shown before the message, as it may have been drawn during the save; Cancela
    // then clears it. The open lists are read again because this save may have altered them.
    ui->Txt_Pedido->setText(feito.numero);
    Mensagem_Gravado(ctx_, feito);
    Cancela();
    Protegido(ctx_, [this] { Preenche_Abertos(); });
}

// The one way back to an empty form, also used by Prepara and after a save. The lines are reset
// before Mostra_Totais, which would otherwise show the count and sum of the old document.
void Frm_Pedido_Material::Cancela()
{
    Limpa_Form(this);
    numero_->novo();
    linhas_->Configura();
    Mostra_Totais();
    Foco_Seguro(ui->Txt_Pedido);
}

// An empty list shows a plain 0,00 without the currency sign. Lines of 10,00 and 5,50 show 2 items
// and R$ 15,50.
void Frm_Pedido_Material::Mostra_Totais()
{
    ui->TxtItens->setText(QString::number(linhas_->count()));
    Define_Texto(ui->TxtTotalGrid,
                 linhas_->isEmpty() ? QStringLiteral("0,00") : Formata(linhas_->total(), Moeda));
}
