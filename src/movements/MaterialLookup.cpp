/*
 * Links the material fields of a document screen so that leaving the code or a typed description
 * fills the rest from the database. FieldLeft reports fields being left and an event filter
 * reports focus arriving. A material found fills the fields, and one not found leads to
 * Pergunta_Cadastro, whose answer either clears the entry or opens the materials registry.
 * Quantity, balance label and search button may be null, but the code field is used without a test
 * and must be given.
 */
#include "movements/MaterialLookup.h"

#include "data/Quantity.h"

#include "data/Lookups.h"
#include "registries/Frm_Pesquisa.h"
#include "registries/Frm_Produtos.h"
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/TypeAhead.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

// The screen is the QObject parent, so the lookup is destroyed with it. The cast gives null for a
// description that is not a Rotex_Text, which turns off the type-ahead and the lookup by
// description. A code field limited to 10 characters is raised to 30, one of 40 keeps its limit,
// and 0 is left alone.
MaterialLookup::MaterialLookup(Variaveis& ctx, QDialog& screen, FieldLeft& left, Controls controls,
                               Options options)
    : QObject(&screen), ctx_(ctx), screen_(screen), c_(controls), o_(options),
      descricaoDigitada_(qobject_cast<Rotex_Text*>(controls.descricao))
{
    connect(c_.codigo, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    // Room for a scanned CODIGO_INTERNO (an EAN-13 and longer) besides a typed code.
    if (c_.codigo->MaxLength() > 0)
        c_.codigo->setMaxLength(std::max(c_.codigo->MaxLength(), 30));
    if (c_.quantidade) {
        connect(c_.quantidade, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Valor(k); });
        Limita_Decimais(c_.quantidade, Quantity::Decimals);
    }
    left.watch(c_.codigo, [this](QWidget*) { Protegido(ctx_, [this] { Consulta_Codigo(); }); });
    if (descricaoDigitada_) {
        TypeAhead::Liga(descricaoDigitada_, ctx_.Indice_Descricoes, ctx_.Descricoes, ctx_.Apagando);
        left.watch(descricaoDigitada_,
                   [this](QWidget*) { Protegido(ctx_, [this] { Consulta_Descricao(); }); });
        if (c_.quantidade)
            c_.quantidade->textBox()->installEventFilter(this);
    }
    // The filter sits on the inner text box because that is the object eventFilter compares with
    // when focus arrives.
    c_.codigo->textBox()->installEventFilter(this);
    if (c_.pesquisa)
        connect(c_.pesquisa, &QAbstractButton::clicked, this, &MaterialLookup::Pesquisa);
}

// Only reacts to focus and passes the event on through the base class, so the field still does its
// own handling.
bool MaterialLookup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == c_.codigo->textBox() && o_.cursorNoInicio) {
            // After the field's own focus handling, which selects the whole text.
            QTimer::singleShot(0, c_.codigo, [campo = c_.codigo] {
                // Checked again because focus may have moved on before the timer fires. The field
                // is also the timer's context, so nothing runs once it is destroyed.
                if (campo->textBox()->hasFocus()) {
                    campo->setSelStart(0);
                    campo->setSelLength(0);
                }
            });
        } else if (c_.quantidade && watched == c_.quantidade->textBox() && codigo().isEmpty()) {
            // Runs only while the code is empty. With a code present, a description shared by two
            // materials cannot replace the one already chosen.
            Protegido(ctx_, [this] { Consulta_Descricao(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

QString MaterialLookup::codigo() const
{
    return c_.codigo->Text().trimmed();
}

QString MaterialLookup::descricao() const
{
    return Texto(c_.descricao).trimmed();
}

QString MaterialLookup::quantidade() const
{
    return c_.quantidade ? c_.quantidade->Text().trimmed() : QString();
}

void MaterialLookup::setDescricao(const QString& texto)
{
    Define_Texto(c_.descricao, texto);
}

void MaterialLookup::Mostra(const QString& codigo, const QString& descricao, const QVariant& saldo)
{
    c_.codigo->setText(codigo);
    setDescricao(descricao);
    // A balance that cannot be read counts as zero. The label is written from saldo_, so the
    // figure shown and the one used by stock checks agree.
    saldo_ = Quantity::fromValue(saldo).value_or(Quantity());
    if (c_.estoque)
        c_.estoque->setText(saldo_.text());
}

bool MaterialLookup::Pergunta_Cadastro()
{
    return ctx_.MsgBox(QStringLiteral("Produto não Cadastrado!\r\nDeseja Cadastrar o Produto?"),
                       MessageService::Question, MessageService::YesNo,
                       QStringLiteral("Mensagem de Sistema")) == MessageService::AnswerYes;
}

void MaterialLookup::Consulta_Codigo()
{
    const QString texto = c_.codigo->Text();
    if (texto.trimmed().isEmpty()) {
        if (o_.vazioLimpaDescricao)
            setDescricao(QString());
        return;
    }
    // A scanner types the code or the CODIGO_INTERNO on the label, then Enter.
    const QString lido = Busca_Material_Lido(*ctx_.Base, texto);
    // Text matching no material gives an empty set without a query, so both kinds of miss reach
    // the same question below.
    const Rows rows =
        lido.isEmpty()
            ? Rows()
            : ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                          {{QStringLiteral("Pcod"), lido}}, Run::Dynaset);
    if (rows.found()) {
        const auto r = rows.first();
        // Replaces what was typed or scanned with the stored COD_MAT, so a scanned label code does
        // not end up in the line.
        Mostra(r.text(u"COD_MAT"), r.text(u"descricao"), r.value(u"Saldo_Atual"));
        Foco_Seguro(c_.quantidade);
        return;
    }
    if (!Pergunta_Cadastro()) {
        c_.codigo->setText(QString());
        setDescricao(QString());
        if (c_.quantidade)
            c_.quantidade->setText(QString());
        Foco_Seguro(c_.codigo);
        return;
    }
    ctx_.screens->open<Frm_Produtos>(ctx_, &screen_);
    // Looks up whatever the code field holds after the registry. Each further pass needs another
    // Yes from the user, so the repetition ends with a material found, an empty field or a No.
    if (o_.reconsultaCodigo) {
        Foco_Seguro(c_.codigo);
        Consulta_Codigo();
    }
}

void MaterialLookup::Consulta_Descricao()
{
    if (!descricaoDigitada_)
        return;
    const QString texto = descricaoDigitada_->Text();
    if (texto.trimmed().isEmpty())
        return;
    const Rows rows = Produto_Por_Descricao(*ctx_.Base, texto);
    if (rows.found()) {
        const auto r = rows.first();
        if (o_.descricaoMostraSaldo) {
            Mostra(r.text(u"COD_MAT"), r.text(u"descricao"), r.value(u"Saldo_Atual"));
        } else {
            // In this mode saldo_ and the label keep their earlier values.
            c_.codigo->setText(r.text(u"COD_MAT"));
            setDescricao(r.text(u"descricao"));
        }
        return;
    }
    if (!Pergunta_Cadastro()) {
        c_.codigo->setText(QString());
        setDescricao(QString());
        if (c_.quantidade)
            c_.quantidade->setText(QString());
        Foco_Seguro(c_.codigo);
        return;
    }
    // Set on the shared context before open, so that both flags are in place while the registry
    // runs. The callback holds texto by reference and so must run before this method returns.
    ctx_.Pula_Codigo = true;
    ctx_.Reconsulta_Descricao = true;
    const int fim = ctx_.screens->open<Frm_Produtos>(ctx_, &screen_, [&texto](Frm_Produtos& tela) {
        if (auto* campo = tela.findChild<Rotex_Text*>(QStringLiteral("Txt_Descricao")))
            campo->setText(texto);
    });
    // Repeats only when the registry closed with Reconsultar, and reads the description field
    // afresh.
    if (o_.reconsultaDescricao && fim == Frm_Produtos::Reconsultar)
        Consulta_Descricao();
}

void MaterialLookup::Pesquisa()
{
    // The search dialog gets its origin through the shared context, not as an argument, so it must
    // be set before open; the internal request screen uses 6.
    ctx_.Origem_Pesquisa = o_.origem;
    ctx_.screens->open<Frm_Pesquisa>(ctx_, &screen_);
}

void MaterialLookup::Limpa()
{
    c_.codigo->setText(QString());
    setDescricao(QString());
    if (c_.quantidade)
        c_.quantidade->setText(QString());
    Zera_Estoque();
}

void MaterialLookup::Zera_Estoque()
{
    // Reset together with the label, so that a stock check cannot use the previous material's
    // balance.
    saldo_ = Quantity();
    if (c_.estoque)
        c_.estoque->setText(QStringLiteral("0"));
}
