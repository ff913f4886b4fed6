/*
 * Takes a stock count from its opening, where balances are frozen for a chosen set of materials,
 * to its end, where the differences are posted or the count is cancelled. Carrega is the hub:
 * after each change to the database it rereads the inventory and rebuilds the grid and totals. It
 * sets numero_ and aberto_, from which Mostra_Estado decides what the user may touch. Counting
 * alternates between two fields: Le_Codigo finds the material's grid row and keeps it in linha_,
 * then Lanca_Contagem stores the quantity for that row and returns to the reading field.
 */
#include "stock/Frm_Inventario.h"
#include "ui_Frm_Inventario.h"

#include "data/Formats.h"
#include "data/Inventory.h"
#include "data/Lookups.h"
#include "data/Stock.h"
#include "shell/Fucoes.h"
#include "shell/Labels.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/ScreenButtons.h"
#include "toolkit/WaitCursor.h"

#include <QColor>
#include <QShowEvent>

namespace {

const QString Titulo = QStringLiteral("Mensagem de Sistema");

// Cabecalho's table and the list built by Linha must both follow this order; a column added to one
// belongs in all three. Colunas stays last because it serves as the count.
enum Coluna { Local, Codigo, Material, Unidade, Sistema, Contado, Diferenca, Valor, Colunas };

void Cabecalho(Grid& g)
{
    g.setCols(Colunas);
    const std::pair<const char*, int> colunas[] = {
        {"Localização", 2000}, {"Código", 900},   {"Material", 3900},  {"Unid.", 700},
        {"Sistema", 1150},     {"Contado", 1150}, {"Diferença", 1150}, {"Valor", 1400}};
    for (int c = 0; c < Colunas; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf8(colunas[c].first));
        g.setColWidth(c, colunas[c].second);
    }
    for (int c : {Codigo, Sistema, Contado, Diferenca, Valor})
        g.setColAlignment(c, Grid::AlignRight);
}

// An item without a count leaves the counted, difference and value cells blank, while a counted
// zero is shown as a quantity, so "not counted yet" and "none found" stay distinct. The value is
// also blank when the count agrees with the frozen balance.
QStringList Linha(const Item_Inventario& i)
{
    return {i.localizacao,
            i.codigo,
            i.descricao,
            i.unidade,
            i.congelado.text(),
            i.contado ? i.contado->text() : QString(),
            i.contado ? i.diferenca().text() : QString(),
            i.contado && !i.diferenca().isZero() ? Formata(i.valorDiferenca(), u"###,###,##0.00")
                                                 : QString()};
}

} // namespace

Frm_Inventario::Frm_Inventario(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Inventario>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Inventario"));
    ui->Bt_Abrir->setRole(PictureButton::Novo);
    ui->Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->Grid1->setRows(2);
    Cabecalho(*ui->Grid1);
    Filtra_Teclas(ui->Txt_Numero, Tecla_Numero);
    Filtra_Teclas(ui->Txt_Contado, Tecla_Valor);
    Protegido(ctx_, [this] {
        // The blank first entry stands for no category, and Limpa returns to it by index 0. It is
        // added before the read, so it is there even if the categories cannot be loaded.
        ui->Cbo_Categoria->addItem(QString());
        ui->Cbo_Categoria->addItems(Nomes_Categorias(*ctx_.Base));
    });
    auto* left = new FieldLeft(this);
    // Each callback receives the widget that gets the focus, which lets the handlers do nothing
    // when the user is heading for the exit or cancel button.
    left->watch(ui->Txt_Numero, [this](QWidget* para) { Consulta_Numero(para); });
    left->watch(ui->Txt_Leitura, [this](QWidget* para) { Le_Codigo(para); });
    left->watch(ui->Txt_Contado, [this](QWidget* para) { Lanca_Contagem(para); });
    connect(ui->Bt_Folha, &QPushButton::clicked, this,
            [this] { Imprime(QStringLiteral("Dr_Contagem"), true); });
    connect(ui->Bt_Folha_Cega, &QPushButton::clicked, this,
            [this] { Imprime(QStringLiteral("Dr_Contagem"), false); });
    connect(ui->Bt_Diferencas, &QPushButton::clicked, this,
            [this] { Imprime(QStringLiteral("Dr_Diferencas"), true); });
    Liga_Clique(*ui->Grid1, *this, [this] { Marca_Linha(ui->Grid1->Row()); });
    connect(ui->Bt_Etiquetas, &QPushButton::clicked, this, &Frm_Inventario::Etiquetas);
    connect(ui->Bt_Efetivar, &QPushButton::clicked, this, &Frm_Inventario::Efetiva);
    connect(ui->Bt_Cancelar_Inventario, &QPushButton::clicked, this,
            &Frm_Inventario::Cancela_Inventario);
    Mostra_Estado();
    Monta_Tela(*this, {.buttons = {.novo = ui->Bt_Abrir,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onNovo = [this] { Abre(); },
                                   .onCancelar = [this] { Limpa(); }},
                       .keys = {{Qt::Key_F2, [this] { Abre(); }}, {Qt::Key_F5, {}}},
                       .highlight = {ui->Cbo_Categoria}});
}

Frm_Inventario::~Frm_Inventario() = default;

void Frm_Inventario::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mostrada_)
        return;
    mostrada_ = true;
    // toInt gives 0 when the opener set no number, and the screen then starts empty with the focus
    // on the number field.
    const int numero = property("numero").toInt();
    if (numero > 0) {
        ui->Txt_Numero->setText(QString::number(numero));
        Carrega(numero);
    } else {
        Foco_Seguro(ui->Txt_Numero);
    }
}

// Two facts drive the controls: whether an inventory is loaded and whether it is still open. A
// closed one can be printed but takes no counts, and while one is loaded the controls for opening
// another stay off until Limpa runs.
void Frm_Inventario::Mostra_Estado()
{
    const bool temInventario = numero_ > 0;
    ui->Frame_Novo->setEnabled(!temInventario);
    ui->Bt_Abrir->setEnabled(!temInventario);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Txt_Leitura, ui->Txt_Contado,
                                                      ui->Bt_Cancelar_Inventario})
        w->setEnabled(aberto_);
    // The button needs both an open inventory and a sufficient level; the tooltip tells the other
    // users why it is grey. Efetiva tests both again before it acts.
    ui->Bt_Efetivar->setEnabled(aberto_ && Pode_Efetivar(ctx_.Sessao.Nivel));
    ui->Bt_Efetivar->setToolTip(Pode_Efetivar(ctx_.Sessao.Nivel)
                                    ? QStringLiteral("Efetivar: acerta os saldos pela contagem")
                                    : QStringLiteral("Somente Supervisor ou Administrador"));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Bt_Folha, ui->Bt_Folha_Cega,
                                                      ui->Bt_Diferencas, ui->Bt_Etiquetas})
        w->setEnabled(temInventario);
}

void Frm_Inventario::Consulta_Numero(QWidget* para)
{
    if (para == ui->BT_Sair || para == ui->BT_cancelar)
        return;
    const QString texto = ui->Txt_Numero->Text().trimmed();
    // Merely passing through the field does not reload: with inventory 12 on screen and "12" still
    // in the field, nothing is read.
    if (texto.isEmpty() || texto.toInt() == numero_)
        return;
    Carrega(texto.toInt());
}

// Replaces the screen's contents with the stored inventory. The counting and closing methods call
// it after writing, so the grid, totals and enabled controls follow the database. A number that
// does not exist clears the screen.
void Frm_Inventario::Carrega(int numero)
{
    Protegido(ctx_, [&] {
        WaitCursor espera;
        const auto c = Le_Inventario(*ctx_.Base, numero);
        if (!c) {
            ctx_.MsgBox(QStringLiteral("Inventário não encontrado."), MessageService::Information,
                        MessageService::Ok, Titulo);
            Limpa();
            return;
        }
        // Label marks survive a reload of the same inventory, such as the one after each count,
        // but must not carry over to another one.
        if (numero != numero_)
            marcados_.clear();
        numero_ = numero;
        aberto_ = c->aberto();
        const auto itens = Itens_Inventario(*ctx_.Base, numero);
        Grid& g = *ui->Grid1;
        g.setRows(std::max<int>(2, int(itens.size()) + 1));
        // Blanks the first data row in case there are no items, since the grid keeps at least two
        // rows and setRowsData is then skipped.
        for (int col = 0; col < Colunas; ++col)
            g.setTextMatrix(1, col, QString());
        std::vector<QStringList> linhas;
        linhas.reserve(itens.size());
        int contados = 0;
        int diferentes = 0;
        Money valor;
        for (const Item_Inventario& i : itens) {
            linhas.push_back(Linha(i));
            contados += i.contado ? 1 : 0;
            // Items without a count go through these sums too, so the totals rely on diferenca()
            // and valorDiferenca() giving zero for them.
            diferentes += i.diferenca().isZero() ? 0 : 1;
            valor += i.valorDiferenca();
        }
        if (!linhas.empty())
            g.setRowsData(1, linhas);
        // Row colours have to be set again once the rows are filled, because a mark belongs to a
        // material code and not to a row.
        Pinta_Marcados();
        // Whatever is neither open nor EFETIVADO is shown as cancelled, so a further status would
        // need its own case here.
        const QString situacao = c->aberto()                   ? QStringLiteral("aberto")
                                 : c->situacao == u"EFETIVADO" ? QStringLiteral("efetivado")
                                                               : QStringLiteral("cancelado");
        // The three values go into a single arg call, which replaces all the places in one pass;
        // in a chain of calls, a "%2" inside the filter text would be taken for a place to fill.
        ui->Lbl_Situacao->setText(
            QStringLiteral("%1 - aberto em %2 - %3")
                .arg(c->filtro,
                     Le_Momento_Livro(c->aberto_em).toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                     situacao));
        ui->Lbl_Totais->setText(
            QStringLiteral("%1 materiais, %2 contados, %3 com diferença; valor das diferenças: "
                           "R$ %4")
                .arg(itens.size())
                .arg(contados)
                .arg(diferentes)
                .arg(Formata(valor, u"###,###,##0.00")));
        Mostra_Estado();
        if (aberto_)
            Foco_Seguro(ui->Txt_Leitura);
    });
}

void Frm_Inventario::Abre()
{
    // F2 calls this method directly, whatever the state of Bt_Abrir, so the test is needed here as
    // well.
    if (numero_ > 0)
        return;
    Selecao_Inventario s{ui->Cbo_Categoria->currentText(), ui->Txt_Local->Text()};
    Protegido(ctx_, [&] {
        WaitCursor espera;
        const Inventario_Aberto a = Abre_Inventario(*ctx_.Base, s);
        // Materials already held by another open inventory stop the opening. The message gives the
        // full number but names five at most: 7 conflicts show "7", five names and "...".
        if (!a.conflitos.empty()) {
            QStringList nomes;
            for (size_t i = 0; i < a.conflitos.size() && i < 5; ++i)
                nomes << QStringLiteral("%1 (inventário %2)")
                             .arg(a.conflitos[i].material)
                             .arg(a.conflitos[i].inventario);
            ctx_.MsgBox(QStringLiteral("%1 material(is) escolhido(s) já está(ão) em inventário "
                                       "aberto: %2%3. Efetive ou cancele aquele inventário "
                                       "primeiro.")
                            .arg(a.conflitos.size())
                            .arg(nomes.join(QStringLiteral(", ")),
                                 a.conflitos.size() > 5 ? QStringLiteral("...") : QString()),
                        MessageService::Exclamation, MessageService::Ok, Titulo);
            return;
        }
        if (a.numero == 0) {
            ctx_.MsgBox(QStringLiteral("Nenhum material nesta escolha."),
                        MessageService::Information, MessageService::Ok, Titulo);
            return;
        }
        // With the field holding the number that Carrega stores in numero_, leaving the field
        // later does not load the inventory a second time.
        ui->Txt_Numero->setText(QString::number(a.numero));
        Carrega(a.numero);
        ctx_.MsgBox(QStringLiteral("Inventário %1 aberto com %2 materiais; saldos congelados.")
                        .arg(a.numero)
                        .arg(a.itens),
                    MessageService::Information, MessageService::Ok, QStringLiteral("Mensagem"));
        Foco_Seguro(ui->Txt_Leitura);
    });
}

void Frm_Inventario::Le_Codigo(QWidget* para)
{
    if (para == ui->BT_Sair || para == ui->BT_cancelar || !aberto_)
        return;
    const QString lido = ui->Txt_Leitura->Text().trimmed();
    // Dropped before the new lookup, so an unknown code or a failed read cannot leave
    // Lanca_Contagem storing a quantity against the previous material.
    linha_ = 0;
    ui->Lbl_Material->clear();
    if (lido.isEmpty())
        return;
    Protegido(ctx_, [&] {
        const QString codigo = Busca_Material_Lido(*ctx_.Base, lido);
        Grid& g = *ui->Grid1;
        // The loop does not run for an empty code, which would otherwise match the blank row of an
        // empty grid. linha_ stays 0 when nothing matches, as row 0 is the header.
        for (int r = 1; !codigo.isEmpty() && r < g.Rows(); ++r)
            if (g.TextMatrix(r, Codigo) == codigo)
                linha_ = r;
        if (linha_ == 0) {
            ctx_.MsgBox(
                codigo.isEmpty()
                    ? QStringLiteral("Material Não encontrado")
                    : QStringLiteral("O material %1 não está neste inventário.").arg(codigo),
                MessageService::Information, MessageService::Ok, Titulo);
            ui->Txt_Leitura->setText(QString());
            Foco_Seguro(ui->Txt_Leitura);
            return;
        }
        g.setRow(linha_);
        g.setCol(Contado);
        ui->Lbl_Material->setText(QStringLiteral("%1 - %2 (%3)  em %4")
                                      .arg(codigo, g.TextMatrix(linha_, Material),
                                           g.TextMatrix(linha_, Unidade),
                                           g.TextMatrix(linha_, Local)));
        // A count already stored is offered for correction instead of starting from blank.
        ui->Txt_Contado->setText(g.TextMatrix(linha_, Contado));
        Foco_Seguro(ui->Txt_Contado);
    });
}

// Stores the count when the quantity field is left. Going back to the reading field means choosing
// another material, so nothing is stored then, nor on the way to exit or cancel, nor when
// Le_Codigo has found no row.
void Frm_Inventario::Lanca_Contagem(QWidget* para)
{
    if (para == ui->BT_Sair || para == ui->BT_cancelar || para == ui->Txt_Leitura || !aberto_ ||
        linha_ == 0)
        return;
    const QString texto = ui->Txt_Contado->Text().trimmed();
    const std::optional<Quantity> contado = Quantity::parse(texto);
    // Zero is a valid count; text that does not parse and negative quantities are refused. linha_
    // is kept, so the user can correct the entry for the same material.
    if (!texto.isEmpty() && (!contado || *contado < Quantity())) {
        ctx_.MsgBox(QStringLiteral("Quantidade inválida."), MessageService::Information,
                    MessageService::Ok, Titulo);
        Foco_Seguro(ui->Txt_Contado);
        return;
    }
    const QString codigo = ui->Grid1->TextMatrix(linha_, Codigo);
    // On a database error the typed quantity and linha_ both remain, so the same entry can be
    // tried again.
    const bool ok = Protegido(ctx_, [&] { Conta_Item(*ctx_.Base, numero_, codigo, contado); });
    if (!ok)
        return;
    // Copied because Carrega can reach Limpa, which resets linha_. Using the row again after the
    // reload counts on the items coming back in the same order.
    const int linha = linha_;
    Carrega(numero_);
    ui->Grid1->setRow(linha);
    // With no row chosen, leaving the quantity field again stores nothing until Le_Codigo finds
    // the next material.
    linha_ = 0;
    ui->Txt_Leitura->setText(QString());
    ui->Txt_Contado->setText(QString());
    ui->Lbl_Material->clear();
    Foco_Seguro(ui->Txt_Leitura);
}

void Frm_Inventario::Efetiva()
{
    if (!aberto_)
        return;
    if (!Pode_Efetivar(ctx_.Sessao.Nivel)) {
        ctx_.MsgBox(QStringLiteral("Somente Supervisor ou Administrador pode efetivar o "
                                   "inventário."),
                    MessageService::Exclamation, MessageService::Ok, Titulo);
        return;
    }
    if (ctx_.MsgBox(QStringLiteral("Efetivar o inventário %1? Os saldos dos materiais contados "
                                   "com diferença serão acertados (o que se movimentou durante a "
                                   "contagem é mantido); os não contados ficam como estão. O "
                                   "inventário não poderá mais ser alterado.")
                        .arg(numero_),
                    MessageService::Question, MessageService::YesNo,
                    Titulo) != MessageService::AnswerYes)
        return;
    // Filled inside the lambda and shown only when Protegido returned true, so a failed posting
    // never reports a number.
    int lancados = 0;
    const bool ok = Protegido(
        ctx_, [&] { lancados = Efetiva_Inventario(*ctx_.Base, numero_, ctx_.Sessao.Nivel); });
    if (!ok)
        return;
    // Reloaded before the message, so the screen already shows the new status, with the counting
    // fields off, while the user reads it.
    Carrega(numero_);
    ctx_.MsgBox(QStringLiteral("Inventário %1 efetivado: %2 saldo(s) acertado(s).")
                    .arg(numero_)
                    .arg(lancados),
                MessageService::Information, MessageService::Ok, QStringLiteral("Mensagem"));
}

void Frm_Inventario::Cancela_Inventario()
{
    if (!aberto_)
        return;
    if (ctx_.MsgBox(QStringLiteral("Cancelar o inventário %1? Nenhum saldo muda e seus materiais "
                                   "ficam livres para outro inventário.")
                        .arg(numero_),
                    MessageService::Question, MessageService::YesNo,
                    Titulo) != MessageService::AnswerYes)
        return;
    // The :: picks the free function that does the database work; without it the name would
    // resolve to this method, which takes no arguments.
    if (Protegido(ctx_, [&] { ::Cancela_Inventario(*ctx_.Base, numero_); }))
        Carrega(numero_);
}

// Returns to the state with no inventory loaded, both for the cancel button and when Carrega finds
// no such number. numero_ and aberto_ must be reset before Mostra_Estado, which reads them to make
// opening possible again.
void Frm_Inventario::Limpa()
{
    numero_ = 0;
    aberto_ = false;
    linha_ = 0;
    marcados_.clear();
    for (Rotex_Text* t : {ui->Txt_Numero, ui->Txt_Local, ui->Txt_Leitura, ui->Txt_Contado})
        t->setText(QString());
    ui->Cbo_Categoria->setCurrentIndex(0);
    ui->Lbl_Situacao->clear();
    ui->Lbl_Material->clear();
    ui->Lbl_Totais->clear();
    ui->Grid1->setRows(2);
    for (int c = 0; c < Colunas; ++c)
        ui->Grid1->setTextMatrix(1, c, QString());
    Mostra_Estado();
    Foco_Seguro(ui->Txt_Numero);
}

// Opens a report by its registered name and passes the inventory's number. Dr_Contagem serves both
// count sheets: Bt_Folha asks for it with comSaldo true, Bt_Folha_Cega with false.
void Frm_Inventario::Imprime(const QString& relatorio, bool comSaldo)
{
    if (numero_ == 0)
        return;
    const int numero = numero_;
    ctx_.screens->open(relatorio, ctx_, this, [numero, comSaldo](QDialog& d) {
        d.setProperty("numero", numero);
        d.setProperty("comSaldo", comSaldo);
    });
}

void Frm_Inventario::Marca_Linha(int row)
{
    Grid& g = *ui->Grid1;
    const QString codigo = row >= 1 && row < g.Rows() ? g.TextMatrix(row, Codigo) : QString();
    if (codigo.isEmpty())
        return;
    // remove tells whether the code was marked, so one call both tests and clears: the first click
    // on a row marks it, the second unmarks it.
    if (!marcados_.remove(codigo))
        marcados_.insert(codigo);
    Pinta_Marcados();
}

void Frm_Inventario::Pinta_Marcados()
{
    Grid& g = *ui->Grid1;
    // Unmarked rows are painted white explicitly, because a row may still have the colour of a
    // mark just removed or of the material it held before a reload.
    for (int r = 1; r < g.Rows(); ++r)
        g.setRowBackColor(r, marcados_.contains(g.TextMatrix(r, Codigo)) ? QColor(0xFF, 0xFF, 0xC0)
                                                                         : QColor(Qt::white));
}

void Frm_Inventario::Etiquetas()
{
    const Grid& g = *ui->Grid1;
    QStringList codigos;
    // Walking the grid instead of the set gives the labels in the order shown on screen.
    for (int r = 1; r < g.Rows(); ++r)
        if (marcados_.contains(g.TextMatrix(r, Codigo)))
            codigos << g.TextMatrix(r, Codigo);
    // With nothing marked, the current row stands in: the cursor on row 3 gives a label for that
    // material alone. The header and a blank row do not count.
    if (codigos.isEmpty() && g.Row() >= 1 && !g.TextMatrix(g.Row(), Codigo).isEmpty())
        codigos << g.TextMatrix(g.Row(), Codigo);
    if (codigos.isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Marque os materiais das etiquetas."),
                    MessageService::Information, MessageService::Ok, Titulo);
        return;
    }
    Abre_Etiquetas(ctx_, this, codigos);
}
