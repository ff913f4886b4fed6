/*
 * Lists the materials to restock, lets the user mark rows and turns the marks into order drafts or
 * labels. The grid is the only store of the marks: Localiza refills it from the report and so
 * drops them, while Marcados and Rascunhos read them back from the cells. Ordering opens one
 * screen per draft and then runs the search again. Printing takes the filters, not the marks, and
 * queries anew.
 */
#include "buying/Frm_Reposicao.h"
#include "ui_Frm_Reposicao.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Lookups.h"
#include "movements/Frm_Pedido_Material.h"
#include "movements/Rascunho_Pedido.h"
#include "reports/Reposicao.h"
#include "reports/screens/ReportPreview.h"
#include "shell/Fucoes.h"
#include "shell/Labels.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/WaitCursor.h"

#include <QColor>
#include <map>

namespace {

// The mark is this text in the Marca cell; every test for a marked row compares with it.
const QString Marcado = QStringLiteral("X");

// A null or unreadable value shows as zero, so the quantity cells are not left blank.
QString Quantidade(const QVariant& v)
{
    return Quantity::fromValue(v).value_or(Quantity()).text();
}

} // namespace

Frm_Reposicao::Frm_Reposicao(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Reposicao>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Reposicao"));
    ui->Bt_Imprimir->setRole(PictureButton::Imprimir);
    Grid& g = *ui->Grid_Reposicao;
    g.setHighlight(false);
    Liga_Clique(g, *this, [this] { Marca_Linha(ui->Grid_Reposicao->Row()); });
    // The activated signal comes from a user's choice, so filling the boxes in code does not start
    // a search.
    connect(ui->Cbo_Categoria, &QComboBox::activated, this,
            [this] { Protegido(ctx_, [this] { Localiza(); }); });
    connect(ui->Cbo_Fornecedor, &QComboBox::activated, this,
            [this] { Protegido(ctx_, [this] { Localiza(); }); });
    connect(ui->Cmd_Marca, &QPushButton::clicked, this, [this] { Marca_Todos(); });
    connect(ui->Cmd_Gera, &QPushButton::clicked, this, [this] { Gera_Pedidos(); });
    connect(ui->Cmd_Etiquetas, &QPushButton::clicked, this, [this] { Etiquetas(); });
    connect(ui->Bt_Imprimir, &QToolButton::clicked, this, [this] { Imprime(); });
    // The filters are filled before the search, which reads the current data of both boxes.
    Protegido(ctx_, [this] {
        Preenche_Filtros();
        Localiza();
    });
    Monta_Tela(*this,
               {.buttons = {.sair = ui->BT_Sair,
                            .pesquisar = ui->BT_Localiza,
                            .onPesquisar = [this] { Protegido(ctx_, [this] { Localiza(); }); }},
                .keys = {{Qt::Key_F1, [this] { Protegido(ctx_, [this] { Localiza(); }); }},
                         {Qt::Key_F5, [this] { Gera_Pedidos(); }}},
                .highlight = {ui->Cbo_Categoria, ui->Cbo_Fornecedor}});
}

Frm_Reposicao::~Frm_Reposicao() = default;

void Frm_Reposicao::Preenche_Filtros()
{
    // The first entry of each box carries an empty string as data, which reaches the report as the
    // filter value for all.
    ui->Cbo_Categoria->clear();
    ui->Cbo_Categoria->addItem(QStringLiteral("(todas)"), QString());
    for (const QString& c : Nomes_Categorias(*ctx_.Base))
        ui->Cbo_Categoria->addItem(c, c);
    ui->Cbo_Fornecedor->clear();
    ui->Cbo_Fornecedor->addItem(QStringLiteral("(todos)"), QString());
    for (const Rows::Row r : Fornecedor_Prefixo(*ctx_.Base, QString()))
        ui->Cbo_Fornecedor->addItem(r.text(u"razao"), r.text(u"cod_forne"));
}

void Frm_Reposicao::Localiza()
{
    WaitCursor espera;
    const Filtro_Reposicao filtro{ui->Cbo_Categoria->currentData().toString(),
                                  ui->Cbo_Fornecedor->currentData().toString()};
    PreparedReport lista = Relatorio_Reposicao(*ctx_.Base, filtro);
    // Columns are found by name, so the report may reorder its fields. A name that is not there
    // gives -1, for which value() returns an empty variant.
    const QStringList campos = lista.data->fields();
    const auto campo = [&](const char* nome) { return int(campos.indexOf(QLatin1String(nome))); };
    const int cod = campo("COD_MAT"), desc = campo("descricao"), cat = campo("Categoria"),
              un = campo("unidade"), saldo = campo("Saldo_Atual"), min = campo("Saldo_Min"),
              ped = campo("Em_Pedido"), sug = campo("Sugerido"), forne = campo("cod_forne"),
              razao = campo("razao"), valor = campo("Valor_Unitario");
    std::vector<QStringList> linhas;
    for (const QVariantList& r : lista.data->read(0, lista.data->count())) {
        // Unit prices come in thousandths and are rounded to cents: 12345 becomes 12350 / 10 =
        // 1235 cents. A null price leaves the cell blank instead of showing zero.
        const std::optional<Quantity> unit = Quantity::fromValue(r.value(valor));
        QString v;
        if (!r.value(valor).isNull() && unit)
            v = Formata(Money::fromCents((unit->thousandths() + 5) / 10), u"R$ ###,###,##0.00");
        // The order here must follow the Coluna enum, as must the headings below; the first, empty
        // text is the unmarked Marca cell.
        linhas.push_back({QString(), r.value(cod).toString(), r.value(desc).toString(),
                          r.value(cat).toString(), r.value(un).toString(),
                          Quantidade(r.value(saldo)), Quantidade(r.value(min)),
                          Quantidade(r.value(ped)), Quantidade(r.value(sug)),
                          r.value(razao).toString(), v, r.value(forne).toString()});
    }
    Grid& g = *ui->Grid_Reposicao;
    g.Clear();
    g.setCols(Colunas);
    g.setRows(int(linhas.size()) + 1);
    // Width 0 hides the supplier code, which Rascunhos still reads from the grid.
    const std::pair<const char*, int> cabecalho[] = {{"", 300},
                                                     {"Código", 700},
                                                     {"Descrição", 3000},
                                                     {"Categoria", 1500},
                                                     {"Unid.", 600},
                                                     {"Saldo", 800},
                                                     {"Mínimo", 800},
                                                     {"Em pedido", 1000},
                                                     {"Sugerido", 900},
                                                     {"Último fornecedor", 2400},
                                                     {"Valor unit.", 1200},
                                                     {"Cod_Forne", 0}};
    for (int c = 0; c < Colunas; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf8(cabecalho[c].first));
        g.setColWidth(c, cabecalho[c].second);
    }
    for (int c : {int(Marca), int(Codigo), int(Unidade)})
        g.setColAlignment(c, Grid::AlignCenter);
    for (int c : {int(Saldo), int(Minimo), int(Em_Pedido), int(Sugerido), int(Valor)})
        g.setColAlignment(c, Grid::AlignRight);
    g.setRowsData(1, linhas);
    // The fresh rows carry no marks, so the counter and the button caption must be reset too.
    Mostra_Marcados();
}

void Frm_Reposicao::Marca_Linha(int row)
{
    Grid& g = *ui->Grid_Reposicao;
    // Ignores the header, rows outside the grid and rows without a material code.
    if (row < 1 || row >= g.Rows() || g.TextMatrix(row, Codigo).isEmpty())
        return;
    const bool marca = g.TextMatrix(row, Marca) != Marcado;
    g.setTextMatrix(row, Marca, marca ? Marcado : QString());
    g.setCellFontBold(row, Marca, marca);
    g.setRowBackColor(row, marca ? QColor(0xFF, 0xFF, 0xC0) : QColor(Qt::white));
    Mostra_Marcados();
}

void Frm_Reposicao::Marca_Todos()
{
    Grid& g = *ui->Grid_Reposicao;
    // True when every data row is marked, in which case the button clears instead of marking.
    const bool todos = Marcados(Codigo).size() == g.Rows() - 1;
    for (int r = 1; r < g.Rows(); ++r)
        if ((g.TextMatrix(r, Marca) == Marcado) == todos)
            Marca_Linha(r);
}

// Returns the given column of the marked rows, in grid order. The size is the number of marks
// whichever column is asked for.
QStringList Frm_Reposicao::Marcados(int coluna) const
{
    const Grid& g = *ui->Grid_Reposicao;
    QStringList out;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, Marca) == Marcado)
            out << g.TextMatrix(r, coluna);
    return out;
}

void Frm_Reposicao::Mostra_Marcados()
{
    const qsizetype n = Marcados(Codigo).size();
    ui->Lbl_Marcados->setText(QStringLiteral("%1 marcado(s)").arg(n));
    // An empty list has 0 marks and 0 rows; testing n > 0 keeps the caption from offering to
    // unmark.
    ui->Cmd_Marca->setText(n > 0 && n == ui->Grid_Reposicao->Rows() - 1
                               ? QStringLiteral("Des&marcar todos")
                               : QStringLiteral("&Marcar todos"));
}

std::vector<Rascunho_Pedido> Frm_Reposicao::Rascunhos() const
{
    const Grid& g = *ui->Grid_Reposicao;
    // The name comes first in the key so that the drafts sort by it; the code keeps apart two
    // suppliers with the same name.
    std::map<std::pair<QString, QString>, Rascunho_Pedido> porFornecedor; // (razao, cod)
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, Marca) != Marcado)
            continue;
        // Quantities are read back from the displayed text; one that does not parse counts as zero
        // and its row is skipped.
        const Quantity q = Quantity::parse(g.TextMatrix(r, Sugerido)).value_or(Quantity());
        if (q.thousandths() <= 0)
            continue; // what is missing is already on order
        // Creates the draft at the supplier's first row and finds it again for the later ones,
        // which rewrite the same heading values and add their line.
        Rascunho_Pedido& d =
            porFornecedor[{g.TextMatrix(r, Fornecedor), g.TextMatrix(r, Cod_Forne)}];
        d.cotacao = ui->Option1->isChecked();
        d.fornecedor = g.TextMatrix(r, Cod_Forne);
        d.razao = g.TextMatrix(r, Fornecedor);
        // The price also comes from the displayed text, so it is the one already rounded to cents.
        d.linhas.push_back({g.TextMatrix(r, Codigo), g.TextMatrix(r, Descricao), q,
                            Money::parse(g.TextMatrix(r, Valor))});
    }
    std::vector<Rascunho_Pedido> out;
    // The map yields its drafts in name order, where an empty name would come first. The partition
    // that follows must be stable to keep that order among the rest.
    for (auto& [chave, d] : porFornecedor)
        out.push_back(std::move(d));
    // Lines without a supplier come last.
    std::stable_partition(out.begin(), out.end(),
                          [](const Rascunho_Pedido& d) { return !d.fornecedor.isEmpty(); });
    return out;
}

void Frm_Reposicao::Gera_Pedidos()
{
    if (Marcados(Codigo).isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Marque os materiais a comprar."), MessageService::Information,
                    MessageService::Ok, QStringLiteral("Mensagem de Sistema"));
        Foco_Seguro(ui->Grid_Reposicao);
        return;
    }
    const std::vector<Rascunho_Pedido> rascunhos = Rascunhos();
    // Rows are marked but none has a quantity left to buy, so there is nothing to open.
    if (rascunhos.empty()) {
        ctx_.MsgBox(QStringLiteral("Os materiais marcados já estão em pedidos abertos."),
                    MessageService::Information, MessageService::Ok,
                    QStringLiteral("Mensagem de Sistema"));
        return;
    }
    for (const Rascunho_Pedido& r : rascunhos)
        ctx_.screens->open<Frm_Pedido_Material>(
            ctx_, this, [&r](Frm_Pedido_Material& tela) { tela.Prepara(r); });
    // What was saved there is on order now.
    Protegido(ctx_, [this] { Localiza(); });
}

// Takes every marked material, including those with nothing left to buy, which Rascunhos would
// skip.
void Frm_Reposicao::Etiquetas()
{
    const QStringList codigos = Marcados(Codigo);
    if (codigos.isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Marque os materiais das etiquetas."),
                    MessageService::Information, MessageService::Ok,
                    QStringLiteral("Mensagem de Sistema"));
        return;
    }
    Abre_Etiquetas(ctx_, this, codigos);
}

void Frm_Reposicao::Imprime()
{
    const Filtro_Reposicao filtro{ui->Cbo_Categoria->currentData().toString(),
                                  ui->Cbo_Fornecedor->currentData().toString()};
    // The filter is captured by value, so the report does not depend on the boxes once the preview
    // is open. It is queried through ctx.Report, not the connection the grid uses.
    ReportPreview previa(
        ctx_, QStringLiteral("Dr_Reposicao"),
        [filtro](Variaveis& ctx, QDialog&) { return Relatorio_Reposicao(*ctx.Report, filtro); },
        this);
    ctx_.screens->exec(previa);
}
