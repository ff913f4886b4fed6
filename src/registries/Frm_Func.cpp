/*
 * Lists the employees in a grid and edits one of them in the fields beside it. Leaving the number
 * field or selecting a row loads the employee, and a save looks the number up to choose between
 * insert and update before the list is built again. marcando_ is raised while the code itself
 * fills, marks or sorts the grid, so that the selection changes this causes are not taken for the
 * user's. The selected row is marked in a zero-width column as well as by colour, and ordem
 * remembers the last sort direction.
 */
#include "registries/Frm_Func.h"
#include "ui_Frm_Func.h"

#include "data/Formats.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/ListGrid.h"
#include "toolkit/WaitCursor.h"

#include <QEvent>
#include <cmath>

namespace {
const QColor Branco(255, 255, 255);
const QColor Amarelo(255, 255, 0); // &H00FFFF
// Index of the zero-width last column declared in Monta_Grid, which holds the X of the highlighted
// row. A visible column added before it moves this number too.
constexpr int Coluna_Marca = 4;
} // namespace

Frm_Func::Frm_Func(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Func>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Func"));
    Filtra_Teclas(ui->Txt_Matricula, Tecla_Numero);
    auto* left = new FieldLeft(this);
    left->watch(ui->Txt_Matricula,
                [this](QWidget*) { Protegido(ctx_, [this] { Consulta_Funcionario(); }); });

    connect(ui->grid1, &Grid::SelChange, this, &Frm_Func::Seleciona_Linha);
    connect(ui->grid1, &Grid::DblClick, this, &Frm_Func::CMD_ORDENA_Click);

    Protegido(ctx_, [this] { Monta_Grid(); });
    Monta_Tela(*this, {.buttons = {.novo = ui->Bt_Novo,
                                   .salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onNovo = [this] { Novo(); },
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }}});
}

Frm_Func::~Frm_Func() = default;

// Each time the window becomes the active one, the focus goes to the number field, also on return
// from another window.
void Frm_Func::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Foco_Seguro(ui->Txt_Matricula);
}

void Frm_Func::Monta_Grid()
{
    // Keeps Seleciona_Linha from loading an employee when the selection changes during the fill.
    marcando_ = true;
    WaitCursor espera;
    Fill_List_Grid(
        *ui->grid1,
        {{QStringLiteral("Matrícula"), 800, QStringLiteral("Cod_Func"), Grid::AlignCenter},
         {QStringLiteral("Apelido"), 1500, QStringLiteral("apelido")},
         {QStringLiteral("Nome"), 2700, QStringLiteral("nome")},
         {QStringLiteral("Profissão"), 2700, QStringLiteral("PROFISSAO")},
         {QString(), 0, QString()}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_Select_Func")), 2, Mostra_Erros(ctx_));
    marcando_ = false;
}

// Called on leaving the number field and by Seleciona_Linha. An unknown number is no error: the
// fields stay as they are, so the details of a new employee can be typed under it.
void Frm_Func::Consulta_Funcionario()
{
    const QString matricula = ui->Txt_Matricula->Text();
    if (matricula.trimmed().isEmpty())
        return;
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Select_Func_P"),
                                                  {{QStringLiteral("Pcod"), matricula}});
    if (!rows.found())
        return;
    const Rows::Row r = rows.first();
    ui->Txt_Nome->setText(r.text(u"nome"));
    ui->Txt_Prof->setText(r.text(u"PROFISSAO"));
    ui->Txt_Apelido->setText(r.text(u"apelido"));
}

void Frm_Func::Novo()
{
    Limpa_Form(this);
    Foco_Seguro(ui->Txt_Nome);
}

void Frm_Func::Salva()
{
    if (!Confere_Obrigatorios(ctx_, {{ui->Txt_Matricula, Vazio(ui->Txt_Matricula),
                                      QStringLiteral("Favor preencher a matrícula do Funcionário")},
                                     {ui->Txt_Nome, Vazio(ui->Txt_Nome),
                                      QStringLiteral("Favor preencher nome do Funcionário")}}))
        return;
    // The same four parameters serve the insert and the update.
    const Params campos{{QStringLiteral("Pcod"), ui->Txt_Matricula->Text()},
                        {QStringLiteral("pNome"), ui->Txt_Nome->Text()},
                        {QStringLiteral("Pprof"), ui->Txt_Prof->Text()},
                        {QStringLiteral("PApelido"), ui->Txt_Apelido->Text()}};
    const bool ok = Grava(ctx_, [&] {
        // The number is looked up at the moment of saving, so the screen keeps no insert or update
        // mode: found means update, not found means insert.
        const Rows existe =
            ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Select_Func_P"),
                                        {{QStringLiteral("Pcod"), ui->Txt_Matricula->Text()}});
        ctx_.Base->Consulta_Nomeada(existe.found() ? QStringLiteral("SP_update_Func")
                                                   : QStringLiteral("SP_Insert_Func"),
                                    campos, Run::Action);
    });
    if (ok)
        Recomeca(
            ctx_, *this, [this] { Monta_Grid(); }, ui->Txt_Matricula);
}

void Frm_Func::Cancela()
{
    Limpa_Form(this);
    Foco_Seguro(ui->Txt_Matricula);
}

// Puts the number of the selected row into the field, loads that employee through
// Consulta_Funcionario, then moves the highlight. The number must be set first, because the query
// reads it from the field.
void Frm_Func::Seleciona_Linha()
{
    if (marcando_)
        return;
    Grid& g = *ui->grid1;
    coluna = short(g.Col());
    const int linha = g.Row();
    // Row 0 is the header and holds no employee.
    if (linha < 1)
        return;
    ui->Txt_Matricula->setText(g.TextMatrix(linha, 0));
    Protegido(ctx_, [this] { Consulta_Funcionario(); });
    if (g.Rows() <= 1)
        return;
    // Raised only after the load; the cell changes and setCol below may report a new selection,
    // which would run this method again.
    marcando_ = true;
    // The old highlight is found by its X and not by a remembered row number, which would no
    // longer fit once the list has been sorted.
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, Coluna_Marca) == u"X") {
            g.setTextMatrix(r, Coluna_Marca, QString());
            g.setRowBackColor(r, Branco);
        }
    }
    g.setTextMatrix(linha, Coluna_Marca, QStringLiteral("X"));
    g.setCellAlignment(linha, Coluna_Marca, Grid::AlignCenter);
    g.setCellFontBold(linha, Coluna_Marca, true);
    g.setRowBackColor(linha, Amarelo);
    // Goes back to the column the user selected, which a double-click below the header takes as
    // its sort column.
    g.setCol(coluna);
    marcando_ = false;
}

void Frm_Func::CMD_ORDENA_Click()
{
    Grid& g = *ui->grid1;
    // A double-click on the header row sorts by the column under the pointer.
    const int clicada = g.MouseRow() == 0 && g.MouseCol() >= 0 ? g.MouseCol() : g.Col();
    coluna = short(clicada);
    // Columns without a caption, such as the mark, are not offered for sorting.
    if (coluna < 0 || coluna >= g.Cols() || g.TextMatrix(0, coluna).isEmpty())
        return;
    WaitCursor espera;
    marcando_ = true;
    // Registration numbers are sorted through an extra zero-width column that holds them as whole
    // numbers: 0012 becomes 12 and 7.9 becomes 7, while a text that is no number leaves the cell
    // empty. The column on show keeps its own text.
    if (coluna == 0) {
        const int nova = g.Cols();
        g.setCols(nova + 1);
        g.setColWidth(nova, 0);
        // One entry for each data row, because setColumnData writes them from row 1 downwards.
        std::vector<QStringList> numeros;
        numeros.reserve(size_t(std::max(0, g.Rows() - 1)));
        for (int r = 1; r < g.Rows(); ++r) {
            const auto valor = Le_Numero(g.TextMatrix(r, 0).trimmed());
            numeros.push_back({valor ? QString::number(qint64(std::trunc(*valor))) : QString()});
        }
        g.setColumnData(nova, 1, numeros);
        g.setCol(nova);
    } else {
        g.setCol(coluna);
    }
    // The direction alternates with each sort, whichever column is used: the first is ascending
    // and sets az, the next is descending and sets za, even on another column.
    const bool ascendente = ordem.isEmpty() || ordem == u"za";
    g.Sort(ascendente ? Grid::GenericAscending : Grid::GenericDescending);
    ordem = ascendente ? QStringLiteral("az") : QStringLiteral("za");
    marcando_ = false;
}
