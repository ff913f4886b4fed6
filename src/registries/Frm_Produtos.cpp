/*
 * Edits one material: leaving the code field loads the record and its suppliers, and a save
 * inserts when the code is blank or updates otherwise. The search dialog enters through the same
 * leave step, as it writes the code and then runs it. The stock balance takes its own path: it is
 * shown only through the total value, and a balance typed by the user is recorded by Define_Saldo
 * after the record is written. Two flags in the shared context, Pula_Codigo and
 * Reconsulta_Descricao, steer the first focus and the result given on exit, and are cleared when
 * the dialog ends.
 */
#include "registries/Frm_Produtos.h"
#include "ui_Frm_Produtos.h"

#include "data/Formats.h"
#include "data/Lookups.h"
#include "data/Stock.h"
#include "registries/Frm_Categoria.h"
#include "registries/Frm_Pesquisa.h"
#include "shell/Fucoes.h"
#include "shell/Labels.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/ListGrid.h"

#include <QEvent>
#include <QLineEdit>

namespace {

const QString Titulo = QStringLiteral("Mensagem de Sistema");
constexpr QStringView Picture = u"###,###,##0.00";

// Selects the entry equal to the whole text, case included. findText gives -1 when there is none,
// which leaves the list without a selection instead of keeping that of the previous material.
void Escolhe_Texto(QComboBox* lista, const QString& texto)
{
    lista->setCurrentIndex(lista->findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

Frm_Produtos::Frm_Produtos(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Produtos>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Produtos"));
    ui->SSTab1->setCurrentIndex(0);
    // The lists sit under their captions as the labelled fields' boxes do.
    for (QWidget* legenda : std::initializer_list<QWidget*>{ui->lblUnidade, ui->lblGrupo})
        legenda->setFixedHeight(ui->TxtCodigo->textBox()->y());
    for (QWidget* lista : std::initializer_list<QWidget*>{ui->CboUnidade, ui->cbocategoria})
        lista->setFixedHeight(ui->TxtCodigo->textBox()->height());
    const QColor cinza(128, 128, 128); // &H808080
    // The total is worked out by Consulta_Codigo and is not typed.
    ui->Txt_Vlr_Total->setEnabled_(false);
    ui->Txt_Vlr_Total->setBackColor(cinza);
    ui->Rotex_Text1->setEnabled_(false);
    ui->Rotex_Text1->setBackColor(cinza);
    ui->Rotex_Text1->setForeColor(Qt::white);
    ui->Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preenche_Grid_Fornecedores(Rows()); // the headers, before any material is loaded

    Filtra_Teclas(ui->TxtCodigo, Tecla_Numero);
    Filtra_Teclas(ui->Txt_Cod_Barras, Tecla_Numero);
    Filtra_Teclas(ui->Txt_ESTOQUE, Tecla_Valor);
    Filtra_Teclas(ui->TxtQTDMinima, Tecla_Valor);

    auto* left = new FieldLeft(this);
    // The widget that receives the focus is passed on, because the lookup is skipped for some
    // buttons.
    left->watch(ui->TxtCodigo, [this](QWidget* para) { Consulta_Codigo(para); });
    left->watch(ui->Txt_ESTOQUE, [this](QWidget*) { Formata_Quantidade(ui->Txt_ESTOQUE); });
    left->watch(ui->TxtQTDMinima, [this](QWidget*) { Formata_Quantidade(ui->TxtQTDMinima); });
    left->watch(ui->Txt_Valor, [this](QWidget*) { Valida_Campo_Valor(); });

    // The focus on the code box and the resizing of the grid's viewport are both handled in
    // eventFilter.
    ui->TxtCodigo->textBox()->installEventFilter(this);
    ui->Grid1->viewport()->installEventFilter(this);
    ui->Txtobs->setTabChangesFocus(true);
    // The tab bar comes first in the tab order; the user starts with the code (or, while
    // Pula_Codigo is set, with the description, which the code field passes the focus on to).
    ui->TxtCodigo->textBox()->setFocus(Qt::OtherFocusReason);

    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &Frm_Produtos::Troca_Aba);
    ui->Bt_Ficha->setRole(PictureButton::Outro);
    ui->Bt_Ficha->setText(QStringLiteral("Ficha"));
    ui->Bt_Ficha->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(ui->Bt_Ficha, &QToolButton::clicked, this, &Frm_Produtos::Abre_Ficha);

    Protegido(ctx_, [this] {
        Carrega_Categorias();
        Carrega_Unidades();
    });
    // Labels of the material shown, through the label window of the reports.
    connect(ui->Bt_Etiquetas, &QPushButton::clicked, this, [this] {
        const QString codigo = ui->TxtCodigo->Text().trimmed();
        if (codigo.isEmpty()) {
            ctx_.MsgBox(QStringLiteral("Favor escolher o material."), MessageService::Information);
            Foco_Seguro(ui->TxtCodigo);
            return;
        }
        Abre_Etiquetas(ctx_, this, {codigo});
    });
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .pesquisar = ui->BT_Localiza,
                                   .incluir = ui->Bt_Incluir,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); },
                                   .onSair = [this] { Sai(); },
                                   .onPesquisar = [this] { Pesquisa(); },
                                   .onIncluir = [this] { Inclui_Categoria(); }},
                       .keys = {{Qt::Key_F1, [this] { Pesquisa(); }},
                                {Qt::Key_F6, [this] { Abre_Ficha(); }}},
                       .highlight = {ui->Txtobs, ui->CboUnidade, ui->cbocategoria}});
}

// The flags live in the shared context and outlast this dialog; left set, they would act on the
// next one opened.
Frm_Produtos::~Frm_Produtos()
{
    // Also when the screen was built but never shown.
    ctx_.Pula_Codigo = false;
    ctx_.Reconsulta_Descricao = false;
}

// Clears the flags on each close that ends in done, accept and reject included. The result has
// been worked out by the caller beforehand, so clearing them does not alter it.
void Frm_Produtos::done(int result)
{
    ctx_.Pula_Codigo = false;
    ctx_.Reconsulta_Descricao = false;
    QDialog::done(result);
}

bool Frm_Produtos::eventFilter(QObject* watched, QEvent* event)
{
    // Passes the focus on to the description while Pula_Codigo is set. The event is not swallowed:
    // it still goes to the base class below.
    if (watched == ui->TxtCodigo->textBox() && event->type() == QEvent::FocusIn && ctx_.Pula_Codigo)
        Foco_Seguro(ui->Txt_Descricao);
    // The grid's width is known once its tab is laid out, and shrinks with a scroll bar.
    if (watched == ui->Grid1->viewport() && event->type() == QEvent::Resize)
        Alarga_Telefone();
    return QDialog::eventFilter(watched, event);
}

// Leaves no category selected, so a caller that reloads the list loses the earlier choice.
void Frm_Produtos::Carrega_Categorias()
{
    ui->cbocategoria->clear();
    ui->cbocategoria->addItems(Nomes_Categorias(*ctx_.Base));
    ui->cbocategoria->setCurrentIndex(-1);
}

// The blank unit goes last. Salva treats it like no selection and refuses it.
void Frm_Produtos::Carrega_Unidades()
{
    ui->CboUnidade->clear();
    ui->CboUnidade->addItems(Siglas_Unidades(*ctx_.Base));
    ui->CboUnidade->addItem(QString());
    ui->CboUnidade->setCurrentIndex(-1);
}

// Loads the material whose code is in the field; a blank code, as for a new material, does
// nothing. The balance passes through Txt_ESTOQUE just long enough to work out the total, then the
// field is emptied.
void Frm_Produtos::Consulta_Codigo(QWidget* focoPara)
{
    // On the way to search, cancel or exit no lookup is made, so a half-typed code does not raise
    // the not-found message before the button acts. A null destination, as the search dialog
    // passes, goes on to the load.
    if (focoPara &&
        (focoPara == ui->BT_Localiza || focoPara == ui->BT_cancelar || focoPara == ui->BT_Sair))
        return;
    const QString codigo = ui->TxtCodigo->Text().trimmed();
    if (codigo.isEmpty())
        return;
    Protegido(ctx_, [&] {
        const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_PAR"),
                                                      {{QStringLiteral("pcod_mat"), codigo}});
        if (!rows.found()) {
            ctx_.MsgBox(QStringLiteral("Material Não encontrado"), MessageService::Information);
            // Clears the form, unknown code included, so details of an earlier material do not
            // stay beside it.
            Cancela();
            return;
        }
        const Rows::Row r = rows.first();
        ui->Txt_Descricao->setText(r.text(u"descricao"));
        Escolhe_Texto(ui->cbocategoria, r.text(u"Categoria"));
        Escolhe_Texto(ui->CboUnidade, r.text(u"unidade"));
        ui->Txt_ESTOQUE->setText(r.text(u"Saldo_Atual"));
        ui->TxtQTDMinima->setText(r.text(u"Saldo_Min"));
        ui->Txt_Cod_Barras->setText(r.text(u"CODIGO_INTERNO"));
        ui->Txtobs->setPlainText(r.text(u"obs"));
        // A null in the record counts as unchecked.
        const QVariant consumo = r.value(u"consumo");
        ui->CK_Consumo->setChecked(!consumo.isNull() && consumo.toBool());
        ui->Txt_Localizacao->setText(r.text(u"localizacao"));
        // A material without a price shows an empty box, not a zero; for the total below it counts
        // as zero.
        const std::optional<Money> valor = r.money(u"Valor");
        ui->Txt_Valor->setText(valor ? Formata(*valor, Picture) : QString());
        // A blank balance becomes zero so that the multiplication below has a number to work on.
        if (ui->Txt_ESTOQUE->Text().trimmed().isEmpty())
            ui->Txt_ESTOQUE->setText(QStringLiteral("0"));
        // Balance times unit price: 3 at 2.50 gives 7.50. When no product can be formed the total
        // is shown as zero.
        const std::optional<Money> total =
            Money::times(ui->Txt_ESTOQUE->Text().trimmed(), valor.value_or(Money()));
        ui->Txt_Vlr_Total->setText(Formata(total.value_or(Money()), Picture));
        // The balance is changed by the movements; a save leaves it alone unless one is typed.
        ui->Txt_ESTOQUE->setText(QString());
        Monta_Grid_Fornecedores(ui->TxtCodigo->Text());
    });
}

void Frm_Produtos::Monta_Grid_Fornecedores(const QString& codigo)
{
    Preenche_Grid_Fornecedores(
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_Fornecedores_Produtos"),
                                    {{QStringLiteral("pcod_mat"), codigo}}));
}

// Used with an empty Rows for the headers and with the suppliers found. The telephone column is
// adjusted after the fill, because the fill is given the drawn width of 1000.
void Frm_Produtos::Preenche_Grid_Fornecedores(const Rows& rows)
{
    Fill_List_Grid(*ui->Grid1,
                   {{QStringLiteral("Código"), 700, QStringLiteral("cod_forne")},
                    {QStringLiteral("Nome/Fantasia"), 4000, QStringLiteral("FANTASIA"),
                     Grid::AlignGeneral, true},
                    {QStringLiteral("Contato"), 3000, QStringLiteral("Contato")},
                    {QStringLiteral("Telefone"), 1000, QStringLiteral("tel")}},
                   rows, 1);
    Alarga_Telefone();
}

// The drawn width cuts a telephone number short: the column takes what the number
// needs from the grid's spare width.
void Frm_Produtos::Alarga_Telefone()
{
    // Position of the telephone in the column list of Preenche_Grid_Fornecedores; the two must
    // change together.
    constexpr int Coluna = 3;
    Grid& g = *ui->Grid1;
    int outras = 0;
    for (int col = 0; col < Coluna; ++col)
        outras += g.columnWidth(col);
    // What the columns before it leave of the visible width; it may be negative in a narrow grid.
    const int livre = g.viewport()->width() - outras;
    const int desenhada = Grid::toPixels(1000);
    // Sizes the column to its contents just to measure them; the final width is set below.
    g.resizeColumnToContents(Coluna);
    // Takes what the number needs, up to the free width, but not less than the drawn one. With 60
    // drawn and 110 needed, 90 free gives 90 and 40 free gives 60.
    const int largura = qMax(desenhada, qMin(g.columnWidth(Coluna), livre));
    g.setColWidth(Coluna, Grid::toTwips(largura));
}

void Frm_Produtos::Formata_Quantidade(QWidget* campo)
{
    // The cast is not checked: the field passed in must be a Rotex_Text, as the two watched ones
    // are.
    auto* t = static_cast<Rotex_Text*>(campo);
    const QString texto = t->Text();
    // Blank stays blank and is not turned into zero. For the balance this matters, since a blank
    // one means the stock is left alone on save.
    if (texto.trimmed().isEmpty())
        return;
    if (const auto v = Le_Numero(texto.trimmed()))
        t->setText(Formata(*v, Picture));
    else
        Quantidade_Invalida(t);
}

// The text is kept for the user to mend; the save refuses it meanwhile.
void Frm_Produtos::Quantidade_Invalida(Rotex_Text* campo)
{
    // The focus is set on both sides of the message, since the message window takes it while it is
    // open.
    Foco_Seguro(campo);
    ctx_.MsgBox(QStringLiteral("Valor Inválido"), MessageService::Critical, MessageService::Ok,
                QStringLiteral("Ajuda"));
    Foco_Seguro(campo);
}

// Runs the shared check of the price first and reads the field again afterwards. An empty price is
// accepted, one of spaces alone is refused, and a readable one is rewritten in the common format;
// other text is left as it stands.
void Frm_Produtos::Valida_Campo_Valor()
{
    Valida_Valor(ctx_, ui->Txt_Valor, true);
    const QString texto = ui->Txt_Valor->Text();
    if (texto.isEmpty())
        return;
    if (texto.trimmed().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Valor inválido !!!"), MessageService::Exclamation);
        Foco_Seguro(ui->Txt_Valor);
        return;
    }
    if (const auto v = Money::parse(texto.trimmed()))
        ui->Txt_Valor->setText(Formata(*v, Picture));
}

void Frm_Produtos::Pesquisa()
{
    // Tells Frm_Pesquisa what to look for and where to put the code, so it has to be set before
    // the dialog is built.
    ctx_.Origem_Pesquisa = 2;
    ctx_.screens->open<Frm_Pesquisa>(ctx_, this);
}

void Frm_Produtos::Abre_Ficha()
{
    // The stock card sits above the registries and opens by name.
    const QString codigo = ui->TxtCodigo->Text().trimmed();
    if (codigo.isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Carregue um material para ver a sua ficha de estoque."),
                    MessageService::Information, MessageService::Ok, Titulo);
        Foco_Seguro(ui->TxtCodigo);
        return;
    }
    ctx_.screens->open(QStringLiteral("Frm_Ficha_Estoque"), ctx_, this,
                       [codigo](QDialog& d) { d.setProperty("codigo", codigo); });
}

void Frm_Produtos::Inclui_Categoria()
{
    // The list is read again afterwards so that categories added, renamed or deleted there show
    // here. The category selected before is dropped by the reload.
    ctx_.screens->open<Frm_Categoria>(ctx_, this);
    Protegido(ctx_, [this] { Carrega_Categorias(); });
}

// Checks the two quantities, then the required fields, and then writes the record and any typed
// balance in one Grava step. A refused check or a failed write leaves the form as the user filled
// it.
void Frm_Produtos::Salva()
{
    // Blank quantities pass; a text that cannot be read as a number stops the save.
    for (Rotex_Text* campo : {ui->Txt_ESTOQUE, ui->TxtQTDMinima}) {
        const QString texto = campo->Text().trimmed();
        if (texto.isEmpty() || Le_Numero(texto))
            continue;
        // With the caret in the field its leave step, run before the save, has told.
        if (campo->textBox()->hasFocus())
            Foco_Seguro(campo);
        else
            Quantidade_Invalida(campo);
        return;
    }
    if (!Confere_Obrigatorios(
            ctx_,
            {{ui->Txt_Descricao, Vazio(ui->Txt_Descricao),
              QStringLiteral("Favor preencher Nome do produto !!!"), MessageService::Exclamation},
             {ui->cbocategoria, ui->cbocategoria->currentIndex() < 0,
              QStringLiteral("Favor preencher a Categoria!"), MessageService::Information, Titulo},
             {ui->CboUnidade,
              ui->CboUnidade->currentIndex() < 0 || ui->CboUnidade->currentText().isEmpty(),
              QStringLiteral("Favor preencher a unidade!"), MessageService::Information, Titulo}}))
        return;
    // A blank code means a new material, and the code is then assigned by the insert.
    const QString codigo = ui->TxtCodigo->Text();
    const bool inclui = codigo.trimmed().isEmpty();
    // Consulta_Codigo empties this field, so after a load it has a value only if the user typed a
    // balance.
    const std::optional<Quantity> saldo = Quantity::parse(ui->Txt_ESTOQUE->Text().trimmed());
    Params p;
    // The date and the user go with a new material only; an update sends the code in their place.
    if (inclui) {
        p.push_back({QStringLiteral("pdata"), Formata(ctx_.clock->today())});
        p.push_back({QStringLiteral("pfunc"), ctx_.Sessao.Cod_user});
    } else {
        p.push_back({QStringLiteral("pcod_mat"), codigo});
    }
    p.push_back({QStringLiteral("Pdescricao"), ui->Txt_Descricao->Text().trimmed()});
    p.push_back({QStringLiteral("pcategoria"), ui->cbocategoria->currentText().trimmed()});
    p.push_back({QStringLiteral("punidade"), ui->CboUnidade->currentText().trimmed()});
    // The typed balance goes through the stock door below, which records it in the ledger.
    p.push_back({QStringLiteral("pSaldo_Atual"), QString()});
    p.push_back({QStringLiteral("pSaldo_Min"), ui->TxtQTDMinima->Text().trimmed()});
    p.push_back({QStringLiteral("pCODIGO_INTERNO"), ui->Txt_Cod_Barras->Text().trimmed()});
    p.push_back({QStringLiteral("pObs"), ui->Txtobs->toPlainText().trimmed()});
    p.push_back({QStringLiteral("pconsumo"), ui->CK_Consumo->isChecked()});
    p.push_back({QStringLiteral("plocalizacao"), ui->Txt_Localizacao->Text().trimmed()});
    p.push_back({QStringLiteral("pvalor"), ui->Txt_Valor->Text().trimmed()});
    const bool ok = Grava(ctx_, [&] {
        ctx_.Base->Consulta_Nomeada(inclui ? QStringLiteral("SP_INCLUI_PRODUTO")
                                           : QStringLiteral("SP_ATUALIZA_PRODUTO"),
                                    p, Run::Action);
        // A new material has no code on the screen, so it is fetched right after the insert; the
        // balance below needs it.
        const QString cod = inclui ? Codigo_Incluido(*ctx_.Base) : codigo.trimmed();
        // With no balance typed the stock is not touched. A typed 0 is a value and does set the
        // balance to zero.
        if (saldo)
            Define_Saldo(*ctx_.Base, cod, *saldo, {Lancamento::Cadastro, cod});
    });
    if (!ok)
        return;
    // Reached only when both the record and the balance were written without an error.
    ctx_.MsgBox(inclui ? QStringLiteral("Registro inserido com Sucesso!")
                       : QStringLiteral("Registro alterado com Sucesso!"),
                MessageService::Information, MessageService::Ok, Titulo);
    Limpa_Form(this);
    Foco_Seguro(ui->TxtCodigo);
}

// Empties the form and both lists and goes back to the code. Consulta_Codigo also calls it when a
// code is not found.
void Frm_Produtos::Cancela()
{
    Limpa_Form(this);
    ui->CK_Consumo->setChecked(false);
    ui->cbocategoria->setCurrentIndex(-1);
    ui->CboUnidade->setCurrentIndex(-1);
    Foco_Seguro(ui->TxtCodigo);
}

void Frm_Produtos::Sai()
{
    // The flag is read while the argument is formed, before done clears it, so the screen that
    // opened this one can learn that it should query again.
    done(ctx_.Reconsulta_Descricao ? Reconsultar : QDialog::Rejected);
}

// While Pula_Codigo is set, the focus asked for on the code moves on to the description through
// eventFilter.
void Frm_Produtos::Troca_Aba(int aba)
{
    if (aba == 0)
        Foco_Seguro(ui->TxtCodigo);
    else
        Foco_Seguro(ui->Grid1);
}
