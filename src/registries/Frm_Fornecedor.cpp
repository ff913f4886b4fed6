/*
 * Loads one supplier into a form, lets the user edit it and writes it back through named database
 * procedures. The search dialog puts a code into the hidden Txtcod and runs its leave step, which
 * brings in the record and the grid of its products. The Campos table drives both directions, so
 * load and save treat the same controls. An empty Txtcod makes a save an insert, a filled one an
 * update. telefones_ carries stored numbers the mask cannot show from the load to the save.
 */
#include "registries/Frm_Fornecedor.h"
#include "ui_Frm_Fornecedor.h"

#include "data/Lookups.h"
#include "registries/Frm_Pesquisa.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"
#include "toolkit/MaskedBox.h"

#include <QMoveEvent>
#include <QTimer>

namespace {

// Field of the record, its control, and the parameter of the insert and update,
// in the order the parameters are set.
struct Campo {
    const char* controle;
    const char* campo;
    const char* parametro;
};

// The controls are found by object name at run time, so renaming one in the form without changing
// this table compiles but makes findChild return null. The state list is the exception to the
// plain copy: load and save both handle CboUF apart.
constexpr Campo Campos[] = {
    {"Txt_Fantasia", "FANTASIA", "pFantasia"},
    {"Txt_Razao", "razao", "pRazao"},
    {"Txt_CPF", "CNPJ", "pCNPJ"},
    {"Txt_Inscr_Estadual", "Inscricao", "pInscricao"},
    {"Txt_WebSite", "Site", "PSite"},
    {"Txt_Email", "EMAIL", "PEmail"},
    {"Txt_End", "Endereco", "PENDERECO"},
    {"Txt_Num", "Num", "pNum"},
    {"Txt_Complemento", "Comp", "pComp"},
    {"Txt_Bairro", "bairro", "PBAIRRO"},
    {"Txt_Cidade", "cidade", "PCIDADE"},
    {"CboUF", "UF", "pUF"},
    {"Txt_Contato", "Contato", "PCONTATO"},
    {"Txt_Cargo", "cargo", "pcargo"},
    {"TxtTel", "tel", "pTel"},
    {"txtCel", "cel", "pCel"},
    {"Txtcom", "com", "pCom"},
    {"TxtFax", "fax", "pFax"},
    {"Txtobs", "obs", "pObs"},
    {"Txt_Banco", "Bco", "pBco"},
    {"Txt_Agencia", "AG", "pag"},
    {"Txt_Conta", "Conta", "pConta"},
};

} // namespace

Frm_Fornecedor::Frm_Fornecedor(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Fornecedor>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Fornecedor"));
    // This hidden box holds the key of the loaded supplier; Salva reads it to choose between
    // insert and update.
    ui->Txtcod->setVisible(false);
    ui->SSTab1->setCurrentIndex(0);
    // The state list sits under its caption as its neighbours' boxes do.
    ui->lblEstado->setFixedHeight(ui->Txt_Cidade->textBox()->y());
    ui->CboUF->setFixedHeight(ui->Txt_Cidade->textBox()->height());
    ui->lay40->setAlignment(ui->lay41, Qt::AlignTop);
    for (MaskedBox* m : {ui->TxtTel, ui->txtCel, ui->Txtcom, ui->TxtFax}) {
        m->setMask(QStringLiteral("9999-9999"));
        m->setPromptChar(u'_');
        m->Clear();
    }
    ui->Txtobs->setTabChangesFocus(true);
    ui->Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preenche_Grid_Produtos(Rows()); // the headers, before any supplier is loaded

    // The dialog is the parent, so Qt deletes the watcher along with it.
    auto* left = new FieldLeft(this);
    // The search dialog runs this leave step after writing the code, and that is how a supplier
    // gets loaded.
    left->watch(ui->Txtcod,
                [this](QWidget*) { Protegido(ctx_, [this] { Consulta_Fornecedor(); }); });

    // Connected after the first tab has been selected above, so that selection does not run
    // Troca_Aba.
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &Frm_Fornecedor::Troca_Aba);

    // The tab bar comes first in the tab order; the user starts with the company name.
    ui->Txt_Razao->textBox()->setFocus(Qt::OtherFocusReason);
    Protegido(ctx_, [this] { Carrega_Estados(); });
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .pesquisar = ui->BT_Localiza,
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); },
                                   .onPesquisar = [this] { Pesquisa(); }},
                       .highlight = {ui->TxtTel, ui->txtCel, ui->Txtcom, ui->TxtFax, ui->CboUF,
                                     ui->Txtobs}});
}

Frm_Fornecedor::~Frm_Fornecedor() = default;

// The position is recorded here and not in the constructor, so the moves that place the window
// before it is shown are accepted.
void Frm_Fornecedor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    posicao_ = pos();
    fixada_ = true;
}

// The move back is queued so that it runs after the current event has been handled. The position
// is compared again at that moment: the move event caused by move() itself therefore ends there
// and does not start a loop.
void Frm_Fornecedor::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // The window cannot be dragged: any move after showing is undone.
    if (fixada_ && event->pos() != posicao_)
        QTimer::singleShot(0, this, [this] {
            if (pos() != posicao_)
                move(posicao_);
        });
}

// A blank entry goes ahead of the states so the user can take a chosen state back; it is saved as
// an empty text. With no states the list stays empty, and in both cases nothing is selected at the
// end.
void Frm_Fornecedor::Carrega_Estados()
{
    ui->CboUF->clear();
    const QStringList estados = Estados(*ctx_.Base);
    if (!estados.isEmpty()) {
        ui->CboUF->addItem(QString());
        ui->CboUF->addItems(estados);
    }
    ui->CboUF->setCurrentIndex(-1);
}

// Runs as the leave step of Txtcod. A blank or unknown code returns before anything is cleared, so
// the screen keeps what it showed.
void Frm_Fornecedor::Consulta_Fornecedor()
{
    const QString codigo = ui->Txtcod->text();
    if (codigo.trimmed().isEmpty())
        return;
    const Rows rows =
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Fornecedor_consulta_Parametro"),
                                    {{QStringLiteral("pCod_Forne"), codigo}});
    if (!rows.found())
        return;
    // Salva does not read this mode; it goes by whether Txtcod is filled.
    ctx_.Modo_Gravacao = QStringLiteral("ALT");
    Limpa_Form(this);
    // Emptied before the new record is read, or a number kept for the previous supplier could be
    // saved into this one.
    telefones_.clear();
    const Rows::Row r = rows.first();
    // The code is written from the record after the form is cleared, and must be in place before
    // Monta_Grid_Produtos, which reads it from the box.
    ui->Txtcod->setText(r.text(u"cod_forne"));
    for (const Campo& c : Campos) {
        QWidget* w = findChild<QWidget*>(QLatin1String(c.controle));
        if (w == ui->CboUF)
            continue;
        const QString guardado = r.text(QString::fromLatin1(c.campo));
        Define_Texto(w, guardado);
        // Compares what the masked box shows with what was stored. A stored 98765-4321 does not
        // fit 9999-9999, so the pair of shown and stored text is remembered for Texto_Salvo; a
        // blank stored value needs no such entry.
        if (qobject_cast<MaskedBox*>(w) && Texto(w) != guardado && !guardado.trimmed().isEmpty())
            telefones_[w] = {Texto(w), guardado};
    }
    const QString uf = r.text(u"UF");
    ui->CboUF->setCurrentIndex(-1);
    if (!uf.isEmpty()) {
        // The entries are matched by their first two characters, the same part Salva sends. The
        // first match wins, and a state that is not in the list leaves the box without a
        // selection.
        for (int i = 0; i < ui->CboUF->count(); ++i) {
            if (ui->CboUF->itemText(i).left(2) == uf) {
                ui->CboUF->setCurrentIndex(i);
                break;
            }
        }
    }
    Monta_Grid_Produtos();
}

void Frm_Fornecedor::Monta_Grid_Produtos()
{
    Preenche_Grid_Produtos(
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_consulta_Produtos_Fornecedores"),
                                    {{QStringLiteral("pCod_Forne"), ui->Txtcod->text()}}));
}

// Shared by the constructor, which passes an empty Rows to get the headers alone, and by
// Monta_Grid_Produtos with the products found.
void Frm_Fornecedor::Preenche_Grid_Produtos(const Rows& rows)
{
    Fill_List_Grid(
        *ui->Grid1,
        {{QStringLiteral("Código"), 1000, QStringLiteral("COD_MAT")},
         {QStringLiteral("Descrição"), 4000, QStringLiteral("descricao"), Grid::AlignGeneral, true},
         {QStringLiteral("Categoria"), 2500, QStringLiteral("Categoria")}},
        rows, 1);
}

void Frm_Fornecedor::Pesquisa()
{
    // Set before the dialog opens, because Frm_Pesquisa reads it in its constructor to know what
    // to search and which field to fill.
    ctx_.Origem_Pesquisa = 1;
    ctx_.screens->open<Frm_Pesquisa>(ctx_, this);
}

// Builds one parameter list for both procedures: the update takes the code in front, then both
// take the Campos in table order. When the write fails the form keeps its contents, so the user
// can correct them and save again.
void Frm_Fornecedor::Salva()
{
    if (!Confere_Obrigatorios(ctx_, {{ui->Txt_Razao, Vazio(ui->Txt_Razao),
                                      QStringLiteral("Favor Preencher o Nome do fornecedor !!!")}}))
        return;
    const QString codigo = ui->Txtcod->text();
    const bool inclui = codigo.trimmed().isEmpty();
    Params p;
    if (!inclui)
        p.push_back({QStringLiteral("pCod_Forne"), codigo});
    for (const Campo& c : Campos) {
        QWidget* w = findChild<QWidget*>(QLatin1String(c.controle));
        // No selected state gives an empty text; otherwise the first two characters of the entry
        // are sent.
        const QString texto =
            w == ui->CboUF
                ? (ui->CboUF->currentIndex() < 0 ? QString() : ui->CboUF->currentText().left(2))
                : Texto_Salvo(w);
        p.push_back({QLatin1String(c.parametro), texto.trimmed()});
    }
    const bool ok = Grava(ctx_, [&] {
        ctx_.Base->Consulta_Nomeada(inclui ? QStringLiteral("SP_Fornecedor_Inc")
                                           : QStringLiteral("SP_Fornecedor_Alt"),
                                    p, Run::ActionFailOnError);
    });
    if (!ok)
        return;
    // Back to the first tab, where the name box that gets the focus at the end sits.
    ui->SSTab1->setCurrentIndex(0);
    telefones_.clear();
    ctx_.MsgBox(inclui ? QStringLiteral("Fornecedor cadastrado com Sucesso !!!")
                       : QStringLiteral("Fornecedor Alterado com Sucesso !!!"),
                MessageService::NoIcon, MessageService::Ok, QStringLiteral("Mensagem"));
    Limpa_Form(this);
    // The hidden code cannot take the focus; the next supplier starts at its name.
    Foco_Seguro(ui->Txt_Razao);
}

QString Frm_Fornecedor::Texto_Salvo(QWidget* campo) const
{
    // A telephone in another format would be cut to the mask: unless retyped it is kept.
    const auto t = telefones_.find(campo);
    // Still the text shown at load time, so the stored number goes back whole; once the user
    // changes the box, its own text is sent.
    if (t != telefones_.end() && Texto(campo) == t->second.first)
        return t->second.second;
    return Texto(campo);
}

void Frm_Fornecedor::Cancela()
{
    Limpa_Form(this);
    telefones_.clear();
    ctx_.Modo_Gravacao = QStringLiteral("INC");
    Foco_Seguro(ui->Txt_Razao);
}

// Puts the focus into the page just opened: the name on the first tab, the product grid on the
// second, the contact on the others.
void Frm_Fornecedor::Troca_Aba(int aba)
{
    if (aba == 0)
        Foco_Seguro(ui->Txt_Razao);
    else if (aba == 1)
        Foco_Seguro(ui->Grid1);
    else
        Foco_Seguro(ui->Txt_Contato);
}
