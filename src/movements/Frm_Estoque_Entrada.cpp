/*
 * Drives the entry of a supplier invoice: a header, a working set of lines held in linhas_, and a
 * grid of stored invoices. Consulta_Nota, reached through numero_, loads an invoice into the
 * fields and lines; Inclui_Linha and Exclui_Linhas then change only memory and refresh the totals.
 * Salva turns fields and lines into a Receipt, hands it to Grava_Entrada in one call, and ends in
 * Cancela, which returns the screen and numero_ to a new invoice. The handlers registered in left_
 * format values and compute the line value that Inclui_Linha later reads.
 */
#include "movements/Frm_Estoque_Entrada.h"
#include "ui_Frm_Estoque_Entrada.h"

#include "data/Formats.h"
#include "movements/DocumentLines.h"
#include "movements/DocumentLook.h"
#include "movements/DocumentNumber.h"
#include "movements/DocumentSteps.h"
#include "movements/ListChoice.h"
#include "movements/MaterialLookup.h"
#include "movements/ReceiptSave.h"
#include "movements/SupplierLookup.h"
#include "shell/Frm_Principal.h"
#include "shell/Fucoes.h"
#include "shell/Labels.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/ListGrid.h"
#include "toolkit/WaitCursor.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

constexpr QStringView Moeda = u"R$ ###,###,##0.00";
constexpr QStringView Valor_Digitado = u"###,###,##0.00";

} // namespace

// The order matters: left_ is handed to the lookups and to numero_, so it is created first, and
// linhas_ has to exist before Configura_Linhas or a handler that reads the lines can run.
Frm_Estoque_Entrada::Frm_Estoque_Entrada(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Estoque_Entrada>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Estoque_Entrada"));
    ui->SSTab1->setCurrentIndex(0);
    Papeis_Botoes({.pesquisaFornecedor = ui->Bt_Pesquisa_Fone,
                   .incluiFornecedor = ui->Bt_Inclui_Forne,
                   .pesquisaMaterial = ui->Bt_Pesquisa_Material,
                   .incluiMaterial = ui->Bt_Inclui_Material,
                   .incluiLinha = ui->CmdIncluirGrid,
                   .excluiLinha = ui->CmdExcluirgrid});
    ui->TxtCodigo->setAlignment(Rotex_Text::Alinha_Centro);
    ui->TxtCodigo_produto->setAlignment(Rotex_Text::Alinha_Centro);
    Campo_Calculado(ui->TxtValor);
    Mostrador(ui->TxtFornecedor);
    Mostrador(ui->Txtproduto);
    Rotulo_Saldo(ui->LBL_ESTOQUE);

    connect(ui->Txt_Nota, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    connect(ui->TxtValorNota, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Valor(k); });
    connect(ui->TxtValor_uni, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Valor(k); });
    for (Rotex_Text* valor : {ui->TxtValorNota, ui->TxtValor_uni})
        Limita_Decimais(valor, 2);

    left_ = new FieldLeft(this);
    fornecedor_ = new SupplierLookup(
        ctx_, *this, *left_,
        {ui->TxtCodigo, ui->TxtFornecedor, ui->Bt_Pesquisa_Fone, ui->Bt_Inclui_Forne}, 5);
    fornecedor_->setSkipFor(
        {ui->BT_cancelar, ui->BT_Sair, ui->Bt_Pesquisa_Fone, ui->Bt_Pesquisa_Material});
    fornecedor_->setNext(ui->TxtCodigo_produto);
    material_ =
        new MaterialLookup(ctx_, *this, *left_,
                           {ui->TxtCodigo_produto, ui->Txtproduto, ui->TxtQtd, ui->LBL_ESTOQUE,
                            ui->Bt_Pesquisa_Material},
                           {.origem = 3, .reconsultaCodigo = false, .vazioLimpaDescricao = true});
    connect(ui->Bt_Inclui_Material, &QAbstractButton::clicked, this,
            [this] { ctx_.screens->open(QStringLiteral("Frm_Produtos"), ctx_, this); });

    numero_ = new DocumentNumber(ctx_, *left_, {.campo = ui->Txt_Nota, .salvar = ui->BT_salvar},
                                 [this](const QString& numero) { return Consulta_Nota(numero); });
    left_->watch(ui->TxtValorNota, [this](QWidget*) { Valor_Nota(); });
    left_->watch(ui->TxtValor_uni, [this](QWidget* para) { Valor_Linha(para); });
    left_->watch(ui->Txt_Data, [this](QWidget* para) { Data_Saiu(para); });
    // eventFilter compares against this inner text box, so the filter goes on it and not on
    // TxtValor_uni itself.
    ui->TxtValor_uni->textBox()->installEventFilter(this);

    connect(ui->CmdIncluirGrid, &QAbstractButton::clicked, this,
            &Frm_Estoque_Entrada::Inclui_Linha);
    connect(ui->CmdExcluirgrid, &QAbstractButton::clicked, this,
            &Frm_Estoque_Entrada::Exclui_Linhas);
    Liga_Clique(*ui->MSFGProdutos, *this, [this] { Marca_Linha(); });
    Liga_Escolha(*ui->Grid_ent, *this, ChoiceBy::DoubleClick, [this](int row) { Chama_Nota(row); });

    linhas_ = std::make_unique<DocumentLines>(
        *ui->MSFGProdutos,
        std::vector<DocumentLines::Column>{
            {QStringLiteral("Cod Produto"), 0, DocumentLines::Field::Codigo, Grid::AlignGeneral,
             true},
            {QStringLiteral("Qtde"), 430, DocumentLines::Field::Quantidade, Grid::AlignCenter,
             true},
            {QStringLiteral("Descrição"), 5000, DocumentLines::Field::Descricao, Grid::AlignGeneral,
             true},
            {QStringLiteral("Valor Unitário"), 1100, DocumentLines::Field::Unitario,
             Grid::AlignRight, true},
            {QStringLiteral("Valor"), 1500, DocumentLines::Field::Valor, Grid::AlignRight, true},
            {QString(), 0, DocumentLines::Field::Marca, Grid::AlignCenter, true}});
    No_Highlight(*ui->MSFGProdutos);
    No_Highlight(*ui->Grid_ent);
    ui->MSFGProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->Grid_ent->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Labels of the invoice shown (one per unit received or per line).
    connect(ui->Bt_Etiquetas, &QPushButton::clicked, this, [this] {
        const QString nota = ui->Txt_Nota->Text().trimmed();
        if (nota.isEmpty()) {
            ctx_.MsgBox(QStringLiteral("Favor informar a nota."), MessageService::Information);
            Foco_Seguro(ui->Txt_Nota);
            return;
        }
        Abre_Etiquetas_Nota(ctx_, this, nota);
    });
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }},
                       .highlight = {ui->Txt_Data}});
    ui->TxtItens->setText(QStringLiteral("0"));
    // Text that is not empty here lets Valor_Nota show a difference before the first line: 500,00
    // typed with no lines gives 500,00.
    ui->TxtTotalGrid->setText(QStringLiteral("0,00"));
    Protegido(ctx_, [this] { Preenche_Notas(); });
    Frm_Principal::Escreve_Titulo(parent,
                                  QStringLiteral("Cadastro Gerais - [ Entrada de Material]"));
    Configura_Linhas();
    Foco_Seguro(ui->Txt_Nota);
}

// Defined here because the unique_ptr members need the complete Ui and DocumentLines types to
// delete them; the header only declares both.
Frm_Estoque_Entrada::~Frm_Estoque_Entrada() = default;

void Frm_Estoque_Entrada::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Foco_Seguro(ui->Txt_Nota);
}

bool Frm_Estoque_Entrada::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->TxtValor_uni->textBox() && event->type() == QEvent::FocusIn)
        Formata_Valor_Unitario();
    return QDialog::eventFilter(watched, event);
}

void Frm_Estoque_Entrada::Configura_Linhas()
{
    linhas_->Configura();
}

void Frm_Estoque_Entrada::Preenche_Notas()
{
    WaitCursor espera;
    // Chama_Nota reads the invoice number from column 0, so Nota has to stay the first column.
    Fill_List_Grid(
        *ui->Grid_ent,
        {{QStringLiteral("Nota"), 1000, QStringLiteral("nota_fiscal")},
         {QStringLiteral("Data"), Largura_Legivel(*ui->Grid_ent, 1200, u"00/00/00000"),
          QStringLiteral("Data_nota")},
         {QStringLiteral("Fornecedor"), 6350, QStringLiteral("razao"), Grid::AlignGeneral, true}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_CONSULTA_NOTA_ENTRADA"), {}, u"nota_fiscal"),
        1, Mostra_Erros(ctx_));
}

// Each row carries one line with the header repeated on it, so the header is read from the first
// row and the whole set goes to linhas_. With no rows the screen is left as it was and numero_ is
// told None.
DocumentNumber::Found Frm_Estoque_Entrada::Consulta_Nota(const QString& numero)
{
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_NOTA"),
                                                  {{QStringLiteral("pnota_fiscal"), numero}});
    if (!rows.found())
        return DocumentNumber::Found::None;
    const auto primeira = rows.first();
    ui->Txt_Data->setText(primeira.text(u"Data_nota"));
    const auto valorNota = primeira.money(u"valor_nota");
    ui->TxtValorNota->setText(valorNota ? Formata(*valorNota, Moeda) : QString());
    ui->TxtCodigo->setText(primeira.text(u"cod_forne"));
    ui->TxtFornecedor->setText(primeira.text(u"razao"));
    linhas_->load(rows, {.codigo = u"cod_produto",
                         .quantidade = u"quantidade",
                         .unitario = u"Valor_Unitario",
                         .valor = u"Valor",
                         .look = DocumentLines::QuantityLook::Plain,
                         .counts = DocumentLines::Counts::Stored});
    Mostra_Totais();
    if (!ui->TxtValorNota->Text().trimmed().isEmpty())
        Mostra_Diferenca(true);
    return DocumentNumber::Found::Called;
}

// A blank first cell means there is no invoice in that row. The first tab is brought forward only
// after the call has loaded the fields.
void Frm_Estoque_Entrada::Chama_Nota(int row)
{
    Grid& g = *ui->Grid_ent;
    if (g.TextMatrix(row, 0).isEmpty())
        return;
    numero_->call(g.TextMatrix(row, 0));
    ui->SSTab1->setCurrentIndex(0);
}

void Frm_Estoque_Entrada::Mostra_Totais()
{
    ui->TxtItens->setText(QString::number(linhas_->count()));
    ui->TxtTotalGrid->setText(linhas_->isEmpty() ? QStringLiteral("0,00")
                                                 : Formata(linhas_->total(), Moeda));
}

// Shows invoice value minus the sum of the lines: 1.000,00 against lines of 850,00 leaves 150,00,
// and lines beyond the invoice give a negative figure. Text that does not parse leaves the earlier
// figure standing.
void Frm_Estoque_Entrada::Mostra_Diferenca(bool comMoeda)
{
    const auto valor = Money::parse(ui->TxtValorNota->Text());
    if (!valor)
        return;
    ui->Txtsaldo->setText(Formata(*valor - linhas_->total(), comMoeda ? Moeda : Valor_Digitado));
}

void Frm_Estoque_Entrada::Valor_Nota()
{
    Valida_Valor(ctx_, ui->TxtValorNota, true);
    const QString texto = ui->TxtValorNota->Text().trimmed();
    if (texto.isEmpty())
        return;
    if (const auto v = Money::parse(texto))
        ui->TxtValorNota->setText(Formata(*v, Valor_Digitado));
    if (!ui->TxtTotalGrid->text().trimmed().isEmpty())
        Mostra_Diferenca(false);
}

void Frm_Estoque_Entrada::Formata_Valor_Unitario()
{
    const QString texto = ui->TxtValor_uni->Text().trimmed();
    if (texto.isEmpty())
        return;
    if (const auto v = Money::parse(texto))
        ui->TxtValor_uni->setText(Formata(*v, Valor_Digitado));
}

// Computes the line value from quantity and unit value: 3 at 12,50 puts 37,50 in TxtValor.
// Inclui_Linha reads that field, so this has to run first, when the focus leaves the unit value.
// Without a quantity nothing can be computed and the focus is held, except when it is on its way
// to the quantity.
void Frm_Estoque_Entrada::Valor_Linha(QWidget* para)
{
    Valida_Valor(ctx_, ui->TxtValor_uni, true);
    const QString unitario = ui->TxtValor_uni->Text().trimmed();
    if (unitario.isEmpty())
        return;
    if (ui->TxtQtd->Text().trimmed().isEmpty()) {
        // Going back to the quantity is what the message asks for: no trap there.
        if (para && (para == ui->TxtQtd || ui->TxtQtd->isAncestorOf(para)))
            return;
        ctx_.MsgBox(QStringLiteral("Valor inválido !!!"), MessageService::Exclamation);
        Foco_Seguro(ui->TxtValor_uni);
        return;
    }
    const auto unit = Money::parse(unitario);
    const auto quantidade = Quantity::parse(ui->TxtQtd->Text());
    if (!unit || !quantidade)
        return;
    // The product is none when it does not fit; TxtValor then stays as it was, and Confere_Total
    // gets the same empty result and refuses the line.
    const auto valor = Money::times(quantidade->text(), *unit);
    if (valor)
        ui->TxtValor->setText(Formata(*valor, Moeda));
    ui->TxtValor_uni->setText(Formata(*unit, Valor_Digitado));
}

// An empty date becomes today's wherever the focus goes. A typed one is checked unless the focus
// moves to save, cancel or exit, so a wrong date does not block leaving the screen.
void Frm_Estoque_Entrada::Data_Saiu(QWidget* para)
{
    if (ui->Txt_Data->isEmpty())
        ui->Txt_Data->setText(Formata(ctx_.clock->today()));
    else if (para != ui->BT_salvar && para != ui->BT_cancelar && para != ui->BT_Sair)
        Confere_Data(ctx_, ui->Txt_Data); // a save refuses it by itself
}

void Frm_Estoque_Entrada::Inclui_Linha()
{
    // A code typed and not yet left is looked up first, so the line gets its own material.
    Run_Focused_Left(ui->CmdIncluirGrid);
    if (ui->TxtCodigo_produto->Text().trimmed().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Favor preencher o codigo do produto"));
        Foco_Seguro(ui->TxtCodigo_produto);
        return;
    }
    const auto quantidade = Quantity::parse(ui->TxtQtd->Text());
    if (ui->TxtQtd->Text().trimmed().isEmpty() || !quantidade) {
        ctx_.MsgBox(QStringLiteral("Favor preencher a quantidade"));
        Foco_Seguro(ui->TxtQtd);
        return;
    }
    // A line may be entered without a price; its value then counts as zero in the total.
    if (ui->TxtValor->Text().trimmed().isEmpty())
        ui->TxtValor->setText(QStringLiteral("0,00"));
    if (ui->Txtproduto->text().trimmed().isEmpty())
        return;
    DocumentLines::Line l;
    l.codigo = ui->TxtCodigo_produto->Text().trimmed();
    l.descricao = ui->Txtproduto->text();
    l.quantidade = *quantidade;
    l.quantidadeTexto = quantidade->padded();
    // An empty unit value remains none in the line, which keeps a missing price apart from a price
    // of zero; the line value, on the other hand, falls back to zero.
    l.unitario = Money::parse(ui->TxtValor_uni->Text());
    l.valor = Money::parse(ui->TxtValor->Text()).value_or(Money());
    // With a unit value the check works on a product computed anew, which can be none; without one
    // it works on the line value just read. For example, 2 at 10,00 on lines totalling 80,00 is
    // checked as 100,00.
    const auto valor =
        l.unitario ? Money::times(quantidade->text(), *l.unitario) : std::optional(l.valor);
    if (!Confere_Total(ctx_, valor, linhas_->total(), ui->TxtValor_uni))
        return;
    linhas_->append(std::move(l));
    Mostra_Totais();
    if (!ui->TxtValorNota->Text().trimmed().isEmpty())
        Mostra_Diferenca(true);
    for (Rotex_Text* t : {ui->TxtCodigo_produto, ui->TxtQtd, ui->TxtValor, ui->TxtValor_uni})
        t->setText(QString());
    ui->Txtproduto->clear();
    ScrollbarEnd(*ui->MSFGProdutos);
    Foco_Seguro(ui->TxtCodigo_produto);
}

void Frm_Estoque_Entrada::Marca_Linha()
{
    linhas_->toggleMark(ui->MSFGProdutos->Row());
}

// Yes removes every line, No only those marked by Marca_Linha. The answer is not looked at, since
// recomputing the totals after Cancel gives the same figures. The stored invoice keeps its lines
// until Salva.
void Frm_Estoque_Entrada::Exclui_Linhas()
{
    Remove_Linhas(ctx_, *linhas_, Pergunta_Exclusao_Banco(), RemoveNo::Marcadas);
    Mostra_Totais();
    if (!ui->TxtValorNota->Text().trimmed().isEmpty())
        Mostra_Diferenca(true);
    Foco_Seguro(ui->BT_salvar);
}

void Frm_Estoque_Entrada::Salva()
{
    if (numero_->stopSave())
        return;
    // Filled before the checks, so that an empty date is saved as today's instead of being
    // refused.
    if (ui->Txt_Data->isEmpty())
        ui->Txt_Data->setText(Formata(ctx_.clock->today()));
    if (!Confere_Obrigatorios(
            ctx_, {{ui->Txt_Data, !ui->Txt_Data->valid(), QStringLiteral("Data inválida !!!"),
                    MessageService::Exclamation},
                   {ui->TxtCodigo_produto, linhas_->isEmpty(),
                    QStringLiteral("Favor preencher os materiais"), MessageService::NoIcon},
                   {ui->TxtCodigo, Vazio(ui->TxtCodigo),
                    QStringLiteral("Favor preencher o fornecedor"), MessageService::NoIcon}}))
        return;
    // A missing or unreadable invoice value goes in as none; it is not required for saving, and
    // neither is a difference of zero between it and the lines.
    Receipt nota{ui->Txt_Nota->Text(),
                 ui->TxtCodigo->Text(),
                 ui->Txt_Data->Text(),
                 Money::parse(ui->TxtValorNota->Text()),
                 {}};
    nota.linhas.reserve(size_t(linhas_->count()));
    for (const DocumentLines::Line& l : linhas_->lines())
        nota.linhas.push_back({l.codigo, l.quantidade, l.unitario, l.valor});
    SavedDocument feito;
    // After a failure the screen keeps everything typed, so the save can be tried again.
    if (!Protegido(ctx_, [&] { feito = Grava_Entrada(*ctx_.Base, nota); }))
        return;
    // The number comes back from the save and is put in the field before the message, so the user
    // sees it while the message is open; Cancela then clears it.
    ui->Txt_Nota->setText(feito.numero);
    Mensagem_Gravado(ctx_, feito);
    Cancela();
}

// Limpa_Form comes before the fixed texts, since it may empty those fields as well.
// numero_->novo() follows the clearing of the number, so that a later save starts from a new
// invoice rather than the one called back.
void Frm_Estoque_Entrada::Cancela()
{
    material_->Zera_Estoque();
    Limpa_Form(this);
    Configura_Linhas();
    ui->Txt_Nota->setText(QString());
    numero_->novo();
    ui->TxtItens->setText(QStringLiteral("0"));
    ui->Txtsaldo->setText(QStringLiteral("0,00"));
    ui->TxtTotalGrid->setText(QStringLiteral("0,00"));
    Foco_Seguro(ui->Txt_Nota);
}
