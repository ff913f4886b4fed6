/*
 * Searches suppliers or materials by the text typed and hands the chosen code to the screen that
 * opened it. Typing arms Timer1, whose tick runs the search; the search button and F1 run it at
 * once. Preenche reads the first block of a RowStream and gives the stream to the grid, which
 * reports when the rest has been read. lista_ holds a list not yet read to its end, and
 * Zebra_Pesquisa in the shared context carries the row stripes from one list to the next. On a
 * choice the code is written, the dialog closes, and the field's leave step loads the record in
 * the caller.
 */
#include "registries/Frm_Pesquisa.h"
#include "ui_Frm_Pesquisa.h"

#include "data/Lookups.h"
#include "data/RowStream.h"
#include "registries/SearchOrigin.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/ListGrid.h"

#include <QEvent>
#include <QTimer>
#include <vector>

namespace {
const QColor Amarelo_Claro(255, 255, 192); // &HC0FFFF
const QColor Branco(255, 255, 255);
} // namespace

// The caller must set Origem_Pesquisa before building the dialog, since it is read once here.
// origem_ may be null, and the methods that use it test for that.
Frm_Pesquisa::Frm_Pesquisa(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), origem_(SearchOrigin::find(ctx.Origem_Pesquisa)),
      ui(std::make_unique<Ui::Frm_Pesquisa>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Pesquisa"));
    ui->BT_Localiza->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->msgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // White through the palette, which the focus highlight changes (a style sheet would hide it).
    QPalette branco = ui->txtnome->palette();
    branco.setColor(QPalette::Base, Branco);
    ui->txtnome->setPalette(branco);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ctx_.intervalos.Pesquisa);
    connect(Timer1, &QTimer::timeout, this, &Frm_Pesquisa::Pesquisa_Digitada);

    // Lets eventFilter see the key releases that start the timer again after a search.
    ui->txtnome->installEventFilter(this);
    Filtra_Teclas(ui->txtnome, Tecla_Maiuscula);
    connect(ui->msgrid, &Grid::DblClick, this, &Frm_Pesquisa::Escolhe);

    Configura_Grid();
    Monta_Tela(*this, {.buttons = {.cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .pesquisar = ui->BT_Localiza,
                                   .onCancelar = [this] { Cancela(); },
                                   .onSair = [this] { Sai(); },
                                   .onPesquisar = [this] { Lista_Todos(); }},
                       .keys = {{Qt::Key_F1, [this] { Lista_Todos(); }},
                                {Qt::Key_F6, [this] { Abre_Ficha(); }},
                                {Qt::Key_Return, [this] { Enter(); }},
                                {Qt::Key_Enter, [this] { Enter(); }}},
                       .highlight = {ui->txtnome},
                       .enterAsTab = false});
    // Runs from the start: while the box is blank each tick returns without a search, and the
    // first tick that finds text searches.
    Timer1->start();
}

// A list the user left half read, for example by choosing a row, still counts towards the stripes
// of the next search.
Frm_Pesquisa::~Frm_Pesquisa()
{
    Conta_Lista();
}

// Sets the caption row and the widths, and runs again after each Clear. Column 1 has zero width
// and holds the code that Escolhe and Abre_Ficha read.
void Frm_Pesquisa::Configura_Grid()
{
    Grid& g = *ui->msgrid;
    g.setCols(2);
    g.setRows(1);
    g.setColWidth(0, 5400);
    g.setColWidth(1, 0);
    const bool fornecedor = origem_ && origem_->suppliers;
    g.setTextMatrix(0, 0, fornecedor ? QStringLiteral("Fornecedor") : QStringLiteral("Material"));
    g.setTextMatrix(0, 1, QStringLiteral("Código"));
    g.setCellFontBold(0, 1, true);
    g.setColAlignment(0, Grid::AlignLeft);
}

void Frm_Pesquisa::Pesquisa_Digitada()
{
    // Returns without stopping the timer, so it goes on ticking until there is something to search
    // for.
    if (ui->txtnome->text().trimmed().isEmpty())
        return;
    Preenche(ui->txtnome->text(), false);
    Timer1->stop();
}

// Unlike the typed search it accepts a blank text. The ordering flag reaches the material query
// alone; the supplier query does not take it.
void Frm_Pesquisa::Lista_Todos()
{
    Preenche(ui->txtnome->text(), true);
    Timer1->stop();
}

void Frm_Pesquisa::Preenche(const QString& texto, bool ordenado)
{
    if (!origem_)
        return;
    std::shared_ptr<RowStream> rows;
    // An error is shown; the dialog and the screen under it stay as they are.
    if (!Protegido(ctx_, [&] {
            Database& base = *ctx_.Report;
            rows = std::make_shared<RowStream>(
                base, origem_->suppliers ? Fornecedor_Prefixo_Lista(base, texto)
                                         : Produto_Prefixo_Lista(base, texto, ordenado));
            // Read inside the guard, so that a failing query is reported while the old list is
            // still in place.
            Le_Primeiro_Bloco(*rows);
        }))
        return;
    // Settles the list about to be replaced. It has to come before Zebra_Pesquisa is read below,
    // or the new stripes would start from an outdated toggle.
    Conta_Lista();
    const QStringView nome = origem_->suppliers ? u"razao" : u"descricao";
    const QStringView codigo = origem_->suppliers ? u"cod_forne" : u"COD_MAT";
    // Same order as the grid's columns: the name first, then the code.
    std::vector<int> campos = {rows->fieldIndex(nome), rows->fieldIndex(codigo)};

    Grid& g = *ui->msgrid;
    g.Clear();
    Configura_Grid();
    g.setRows(1 + rows->count());
    if (rows->count() == 0)
        return;
    // The rows alternate white and light yellow from where the last list left off; each row's
    // colour is worked out when it is drawn. The toggle moves on once the whole list is read.
    const bool branco = ctx_.Zebra_Pesquisa;
    lista_ = rows;
    // Used just to recognise this list in the callback; the stream itself is owned by lista_ and
    // the grid.
    RowStream* lida = rows.get();
    g.setSourceRows(1, {std::move(rows), std::move(campos),
                        [branco](int place) -> std::optional<QColor> {
                            // With the toggle set, place 0 is white and place 1 yellow; with it
                            // unset, place 0 is yellow and place 1 white.
                            return (place % 2 == 0) == branco ? Branco : Amarelo_Claro;
                        },
                        [this, lida](int n) {
                            // Another list has taken over, or the search was cancelled, so this
                            // one no longer moves the toggle.
                            if (lista_.get() != lida)
                                return;
                            lista_.reset();
                            Vira_Zebra(n);
                        },
                        [this](const DbError& e) {
                            lista_.reset();
                            Mostra_Erro(ctx_, e);
                        }});
}

void Frm_Pesquisa::Conta_Lista()
{
    // A list left before it was read to its end moves the toggle by its whole count.
    if (!lista_)
        return;
    // Moved out first, which leaves lista_ empty: the same list cannot be counted a second time.
    const std::shared_ptr<RowStream> lista = std::move(lista_);
    Protegido(ctx_, [&] { Vira_Zebra(lista->countAll()); });
}

// An odd list ends on the colour it began with, so the next must start with the other: three rows
// run white, yellow, white and the next list starts yellow. After four rows the start colour stays
// the same.
void Frm_Pesquisa::Vira_Zebra(int linhas)
{
    if (linhas % 2 != 0)
        ctx_.Zebra_Pesquisa = !ctx_.Zebra_Pesquisa;
}

// Writes the code into the caller's field, closes the dialog and then runs the field's leave step,
// so whatever the caller loads or reports comes after the dialog has been accepted. Without an
// origin, a parent or a matching field it just closes.
void Frm_Pesquisa::Escolhe()
{
    Grid& g = *ui->msgrid;
    const int row = g.Row();
    if (row < 1 || row > g.model()->rowCount())
        return;
    const QString codigo = g.TextMatrix(row, 1);
    if (codigo == u"Código")
        return;
    QWidget* campo = nullptr;
    QWidget* focoDepois = nullptr;
    if (origem_ && parentWidget()) {
        QWidget* chamador = parentWidget()->window();
        auto procura = [this, chamador](const QString& nome) -> QWidget* {
            if (nome.isEmpty())
                return nullptr;
            // This dialog is itself a child of the caller, so the search by name reaches its own
            // widgets too; those are passed over.
            for (QWidget* w : chamador->findChildren<QWidget*>(nome))
                if (w->window() != this)
                    return w;
            return nullptr;
        };
        campo = procura(origem_->field);
        focoDepois = procura(origem_->focusAfter);
    }
    if (campo)
        Define_Texto(campo, codigo);
    accept();
    if (campo) {
        // No destination widget is given, so a leave step that looks at where the focus goes, as
        // Consulta_Codigo does, carries on with its load.
        Run_Field_Left(campo, nullptr);
        if (focoDepois)
            Foco_Seguro(focoDepois);
    }
}

void Frm_Pesquisa::Abre_Ficha()
{
    // A material's stock card (a screen above this folder, opened by name); the search stays.
    Grid& g = *ui->msgrid;
    const int row = g.Row();
    if (!origem_ || origem_->suppliers || row < 1 || row > g.model()->rowCount())
        return;
    const QString codigo = g.TextMatrix(row, 1);
    if (codigo.isEmpty() || codigo == u"Código")
        return;
    ctx_.screens->open(QStringLiteral("Frm_Ficha_Estoque"), ctx_, this,
                       [codigo](QDialog& d) { d.setProperty("codigo", codigo); });
}

// Drops the unfinished list without counting it, since the toggle goes back to its start value
// anyway. With lista_ empty, a late report from the old stream does not move the toggle either.
void Frm_Pesquisa::Cancela()
{
    lista_.reset();
    ui->msgrid->Clear();
    Configura_Grid();
    Limpa_Form(this);
    Foco_Seguro(ui->txtnome);
    ctx_.Zebra_Pesquisa = false;
}

void Frm_Pesquisa::Sai()
{
    // Released here so that the destructor finds nothing to count and the toggle reset below
    // holds.
    lista_.reset();
    ctx_.Zebra_Pesquisa = false;
    reject();
}

// From the text box Enter moves to the first data row, and a second Enter in the grid chooses it.
// This is why enterAsTab is off for the dialog.
void Frm_Pesquisa::Enter()
{
    if (ui->msgrid->hasFocus()) {
        Escolhe();
    } else if (ui->txtnome->hasFocus() && ui->msgrid->model()->rowCount() > 0) {
        ui->msgrid->setFocus();
        ui->msgrid->setRow(1);
    }
}

// A key released while the timer is already running does not restart it, so the wait counts from
// the first key after a search and not from the last.
bool Frm_Pesquisa::eventFilter(QObject* watched, QEvent* event)
{
    // A key typed after a search starts the wait before the next one.
    if (watched == ui->txtnome && event->type() == QEvent::KeyRelease && !Timer1->isActive())
        Timer1->start();
    return QDialog::eventFilter(watched, event);
}

void Frm_Pesquisa::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        update();
    QDialog::changeEvent(event);
}
