/*
 * Shows the stock movements of one material over a period, with the opening and closing balances,
 * and leads from there to a row's document or to the printed card. Mostra is where the ledger is
 * read: it runs when the code field is left, on F1 or the search button, on the first show with a
 * preset code, and again after a document was opened. Abre_Linha depends on the hidden kind column
 * that Mostra fills. Imprime hands the report the code and the dates, not the rows on screen.
 */
#include "stock/Frm_Ficha_Estoque.h"
#include "ui_Frm_Ficha_Estoque.h"

#include "data/Formats.h"
#include "data/Stock.h"
#include "data/StockCard.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "stock/LedgerDocument.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/WaitCursor.h"

#include <QShowEvent>

namespace {

// Data, kind, document, supplier or employee, in, out, balance after; the kind's code hidden.
enum Coluna { Data, Tipo, Documento, Nome, Entrada, Saida, Saldo, Codigo_Tipo, Colunas };

// The table is indexed by Coluna, so its entries must keep the enum's order; Colunas, being last,
// is the column count. The kind's code gets width 0 because only Abre_Linha reads it.
void Cabecalho(Grid& g)
{
    g.setCols(Colunas);
    const std::pair<const char*, int> colunas[] = {
        {"Data", 2150},    {"Tipo", 1750},  {"Documento", 1150}, {"Fornecedor / Funcionário", 3900},
        {"Entrada", 1150}, {"Saída", 1150}, {"Saldo", 1250},     {"", 0}};
    for (int c = 0; c < Colunas; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf8(colunas[c].first));
        g.setColWidth(c, colunas[c].second);
    }
    for (int c : {Entrada, Saida, Saldo})
        g.setColAlignment(c, Grid::AlignRight);
}

// A zero quantity becomes a blank cell, so a row shows a figure only in the column it moved.
QString Vazio_Se_Zero(Quantity q)
{
    return q.isZero() ? QString() : q.text();
}

} // namespace

Frm_Ficha_Estoque::Frm_Ficha_Estoque(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Ficha_Estoque>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Ficha_Estoque"));
    ui->Bt_Imprimir->setRole(PictureButton::Imprimir);
    ui->Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->Grid1->setRows(2);
    Cabecalho(*ui->Grid1);
    const QDate hoje = ctx_.clock->today();
    // Opened on 17 March, the period starts out as 1 to 17 March.
    ui->Txt_De->setDate(QDate(hoje.year(), hoje.month(), 1));
    ui->Txt_Ate->setDate(hoje);
    Filtra_Teclas(ui->Txt_Codigo, Tecla_Numero);
    auto* left = new FieldLeft(this);
    left->watch(ui->Txt_Codigo, [this](QWidget* para) {
        // Leaving for the exit button, or with no code typed, reads nothing, so the user can close
        // the screen without being stopped by a message.
        if (para != ui->BT_Sair && !ui->Txt_Codigo->Text().trimmed().isEmpty())
            Mostra();
    });
    ui->Grid1->setEnterActs(true);
    connect(ui->Grid1, &Grid::DblClick, this, &Frm_Ficha_Estoque::Abre_Linha);
    connect(ui->Grid1, &Grid::KeyPressed, this, [this](int tecla) {
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            Abre_Linha();
    });
    connect(ui->Bt_Imprimir, &QToolButton::clicked, this, &Frm_Ficha_Estoque::Imprime);
    Monta_Tela(*this,
               {.buttons = {.sair = ui->BT_Sair,
                            .pesquisar = ui->BT_Localiza,
                            .onPesquisar = [this] { Mostra(); }},
                .keys = {{Qt::Key_F1, [this] { Mostra(); }}, {Qt::Key_F6, [this] { Imprime(); }}},
                .highlight = {ui->Txt_De, ui->Txt_Ate}});
}

Frm_Ficha_Estoque::~Frm_Ficha_Estoque() = default;

void Frm_Ficha_Estoque::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mostrada_)
        return;
    // A window can receive several show events; the preset code is applied on the first one only,
    // so showing the window again does not overwrite what the user typed since.
    mostrada_ = true;
    // Read here and not in the constructor because ScreenService::open runs the caller's setup,
    // which sets the property, after the screen is built.
    const QString codigo = property("codigo").toString().trimmed();
    if (codigo.isEmpty()) {
        Foco_Seguro(ui->Txt_Codigo);
        return;
    }
    ui->Txt_Codigo->setText(codigo);
    Mostra();
    ui->Grid1->setFocus();
}

void Frm_Ficha_Estoque::Mostra()
{
    const QString codigo = ui->Txt_Codigo->Text().trimmed();
    if (codigo.isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Favor preencher o código do material!"),
                    MessageService::Information, MessageService::Ok,
                    QStringLiteral("Mensagem de Sistema"));
        Foco_Seguro(ui->Txt_Codigo);
        return;
    }
    const QDate de = ui->Txt_De->date();
    const QDate ate = ui->Txt_Ate->date();
    // Equal dates pass, giving a card of a single day.
    if (!de.isValid() || !ate.isValid() || ate < de) {
        ctx_.MsgBox(QStringLiteral("Período inválido: a data inicial deve vir antes da final."),
                    MessageService::Information, MessageService::Ok,
                    QStringLiteral("Mensagem de Sistema"));
        Foco_Seguro(ui->Txt_De);
        return;
    }
    Protegido(ctx_, [&] {
        WaitCursor espera;
        // Read before the grid is touched: if it throws, Protegido shows the error and the
        // previous card stays on screen.
        const Ficha_Estoque f = Le_Ficha(*ctx_.Base, codigo, de, ate);
        Grid& g = *ui->Grid1;
        // One header row plus the movements, but never fewer than two rows: 5 movements give 6
        // rows, none gives 2.
        g.setRows(std::max<int>(2, int(f.linhas.size()) + 1));
        // Blanks the first data row, which would otherwise keep the previous card's text when the
        // new one has no movements.
        for (int c = 0; c < Colunas; ++c)
            g.setTextMatrix(1, c, QString());
        if (!f.encontrado) {
            // The labels must be emptied as well: Imprime takes a blank description to mean that
            // no material is loaded.
            ui->Lbl_Descricao->clear();
            ui->Lbl_Abertura->clear();
            ui->Lbl_Fechamento->clear();
            ctx_.MsgBox(QStringLiteral("Material Não encontrado"), MessageService::Information);
            Foco_Seguro(ui->Txt_Codigo);
            return;
        }
        ui->Lbl_Descricao->setText(f.unidade.isEmpty()
                                       ? f.descricao
                                       : QStringLiteral("%1 (%2)").arg(f.descricao, f.unidade));
        ui->Lbl_Abertura->setText(f.abertura.text());
        ui->Lbl_Fechamento->setText(f.fechamento.text());
        std::vector<QStringList> linhas;
        linhas.reserve(f.linhas.size());
        for (const Linha_Ficha& l : f.linhas)
            linhas.push_back(
                {Le_Momento_Livro(l.quando).toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                 Nome_Lancamento(l.tipo), l.documento, l.nome, Vazio_Se_Zero(l.entrada()),
                 Vazio_Se_Zero(l.saida()), l.saldo.text(), l.tipo});
        if (!linhas.empty())
            g.setRowsData(1, linhas);
        g.setRow(1);
        g.setCol(0);
    });
}

void Frm_Ficha_Estoque::Abre_Linha()
{
    const Grid& g = *ui->Grid1;
    const int linha = g.Row();
    // Row 0 is the header. The blank row of an empty card is caught below by its empty kind.
    if (linha < 1)
        return;
    const QString tipo = g.TextMatrix(linha, Codigo_Tipo);
    const QString documento = g.TextMatrix(linha, Documento);
    if (tipo.isEmpty())
        return;
    if (!Abre_Documento(ctx_, this, tipo, documento)) {
        ctx_.MsgBox(QStringLiteral("Este lançamento não tem documento a abrir."),
                    MessageService::Information);
        return;
    }
    Mostra(); // the document may have been changed there
}

void Frm_Ficha_Estoque::Imprime()
{
    const QString codigo = ui->Txt_Codigo->Text().trimmed();
    // Loads the card first when none is shown, so F6 also works straight after typing a code. If
    // the description is still blank after Mostra, there is nothing to print.
    if (codigo.isEmpty() || ui->Lbl_Descricao->text().isEmpty()) {
        Mostra();
        if (ui->Lbl_Descricao->text().isEmpty())
            return;
    }
    const QDate de = ui->Txt_De->date();
    const QDate ate = ui->Txt_Ate->date();
    ctx_.screens->open(QStringLiteral("Dr_Ficha_Estoque"), ctx_, this,
                       [codigo, de, ate](QDialog& d) {
                           d.setProperty("codigo", codigo);
                           d.setProperty("de", de);
                           d.setProperty("ate", ate);
                       });
}
