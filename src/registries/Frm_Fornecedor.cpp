#include "registries/Frm_Fornecedor.h"
#include "ui_Frm_Fornecedor.h"

#include "registries/Frm_Pesquisa.h"
#include "toolkit/ListGrid.h"
#include "toolkit/FieldLeft.h"
#include "shell/Fucoes.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/MaskedBox.h"
#include "shell/Variaveis.h"

#include <QEvent>
#include <QLayout>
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->Txtcod->setVisible(false);
    ui->SSTab1->setCurrentIndex(0);
    ui->BT_Localiza->setRole(PictureButton::Pesquisar);
    ui->BT_salvar->setRole(PictureButton::Salvar);
    ui->BT_cancelar->setRole(PictureButton::Cancelar);
    ui->BT_Sair->setRole(PictureButton::Sair);
    ui->Txt_Banco->setAlignment(Qt::AlignHCenter);
    ui->Txt_Agencia->setAlignment(Qt::AlignHCenter);
    for (MaskedBox* m : {ui->TxtTel, ui->txtCel, ui->Txtcom, ui->TxtFax}) {
        m->setMask(QStringLiteral("9999-9999"));
        m->setPromptChar(u'_');
        m->Clear();
        m->installEventFilter(this);
    }
    ui->CboUF->installEventFilter(this);
    ui->Txtobs->installEventFilter(this);
    ui->Txtobs->setTabChangesFocus(true);
    ui->Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preenche_Grid_Produtos(Rows()); // the headers, before any supplier is loaded

    auto* keys = new KeyPreview(this);
    keys->on(Qt::Key_Escape, [this] { reject(); });
    keys->on(Qt::Key_F3, [this] { Cancela(); });
    keys->on(Qt::Key_F5, [this] { Salva(); });

    auto* left = new FieldLeft(this);
    left->watch(ui->Txtcod,
                [this](QWidget*) { Protegido(ctx_, [this] { Consulta_Fornecedor(); }); });

    connect(ui->BT_Localiza, &QToolButton::clicked, this, &Frm_Fornecedor::Pesquisa);
    connect(ui->BT_salvar, &QToolButton::clicked, this, &Frm_Fornecedor::Salva);
    connect(ui->BT_cancelar, &QToolButton::clicked, this, &Frm_Fornecedor::Cancela);
    connect(ui->BT_Sair, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &Frm_Fornecedor::Troca_Aba);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The tab bar comes first in the tab order; the user starts with the company name.
    ui->Txt_Razao->textBox()->setFocus(Qt::OtherFocusReason);
    Centraliza_Form(this);
    Protegido(ctx_, [this] { Carrega_Estados(); });
}

Frm_Fornecedor::~Frm_Fornecedor() = default;

void Frm_Fornecedor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    posicao_ = pos();
    fixada_ = true;
}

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

bool Frm_Fornecedor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        Destaca_Foco(static_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

void Frm_Fornecedor::Carrega_Estados()
{
    ui->CboUF->clear();
    const Rows rows = ctx_.Base->Abre_Consulta(QStringLiteral("SELECT * fROM estado"));
    if (rows.found()) {
        ui->CboUF->addItem(QString());
        for (const Rows::Row r : rows)
            ui->CboUF->addItem(r.text(u"ESTADO"));
    }
    ui->CboUF->setCurrentIndex(-1);
}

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
    ctx_.Modo_Gravacao = QStringLiteral("ALT");
    Limpa_Form(this);
    telefones_.clear();
    const Rows::Row r = rows.first();
    ui->Txtcod->setText(r.text(u"cod_forne"));
    for (const Campo& c : Campos) {
        QWidget* w = findChild<QWidget*>(QLatin1String(c.controle));
        if (w == ui->CboUF)
            continue;
        const QString guardado = r.text(QString::fromLatin1(c.campo));
        Define_Texto(w, guardado);
        if (qobject_cast<MaskedBox*>(w) && Texto(w) != guardado && !guardado.trimmed().isEmpty())
            telefones_[w] = {Texto(w), guardado};
    }
    const QString uf = r.text(u"UF");
    ui->CboUF->setCurrentIndex(-1);
    if (!uf.isEmpty()) {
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
    ctx_.Origem_Pesquisa = 1;
    ctx_.screens->open<Frm_Pesquisa>(ctx_, this);
}

void Frm_Fornecedor::Salva()
{
    if (ui->Txt_Razao->Text().trimmed().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Favor Preencher o Nome do fornecedor !!!"),
                    MessageService::Information);
        Foco_Seguro(ui->Txt_Razao);
        return;
    }
    const QString codigo = ui->Txtcod->text();
    const bool inclui = codigo.trimmed().isEmpty();
    Params p;
    if (!inclui)
        p.push_back({QStringLiteral("pCod_Forne"), codigo});
    for (const Campo& c : Campos) {
        QWidget* w = findChild<QWidget*>(QLatin1String(c.controle));
        const QString texto =
            w == ui->CboUF
                ? (ui->CboUF->currentIndex() < 0 ? QString() : ui->CboUF->currentText().left(2))
                : Texto_Salvo(w);
        p.push_back({QLatin1String(c.parametro), texto.trimmed()});
    }
    const bool ok = Protegido(ctx_, [&] {
        Transaction t(*ctx_.Base);
        ctx_.Base->Consulta_Nomeada(inclui ? QStringLiteral("SP_Fornecedor_Inc")
                                           : QStringLiteral("SP_Fornecedor_Alt"),
                                    p, Run::ActionFailOnError);
        t.commit();
    });
    if (!ok)
        return;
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

void Frm_Fornecedor::Troca_Aba(int aba)
{
    if (aba == 0)
        Foco_Seguro(ui->Txt_Razao);
    else if (aba == 1)
        Foco_Seguro(ui->Grid1);
    else
        Foco_Seguro(ui->Txt_Contato);
}
