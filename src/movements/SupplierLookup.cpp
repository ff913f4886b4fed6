/*
 * Looks up a supplier when the focus leaves its code box, and opens the search and registry
 * screens from their buttons. The constructor wires the controls; Consulta then shows the company
 * name, or offers to register an unknown code. The object is a child of the dialog, so Qt destroys
 * it along with the screen.
 */
#include "movements/SupplierLookup.h"

#include "registries/Frm_Fornecedor.h"
#include "registries/Frm_Pesquisa.h"
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>

SupplierLookup::SupplierLookup(Variaveis& ctx, QDialog& screen, FieldLeft& left, Controls controls,
                               int origem)
    : QObject(&screen), ctx_(ctx), screen_(screen), c_(controls), origem_(origem)
{
    // KeyPress passes the key by reference, so the value Tecla_Numero returns replaces the typed
    // one.
    connect(c_.codigo, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    left.watch(c_.codigo, [this](QWidget* para) { Consulta(para); });
    // The two buttons may be null, but codigo and razao are used unchecked and must be given.
    if (c_.pesquisa)
        connect(c_.pesquisa, &QAbstractButton::clicked, this, &SupplierLookup::Pesquisa);
    if (c_.incluir)
        connect(c_.incluir, &QAbstractButton::clicked, this, &SupplierLookup::Inclui);
}

QString SupplierLookup::codigo() const
{
    return c_.codigo->Text().trimmed();
}

void SupplierLookup::Consulta(QWidget* focoPara)
{
    // This test comes before the skip list, so an emptied code clears the name even when the focus
    // goes to Cancel or Exit.
    if (codigo().isEmpty()) {
        c_.razao->clear();
        return;
    }
    if (focoPara && std::find(skipFor_.begin(), skipFor_.end(), focoPara) != skipFor_.end())
        return;
    Rows rows;
    try {
        rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Consulta_Parametro"),
                                           {{QStringLiteral("pCod_Forne"), codigo()}});
    } catch (const DbError&) {
        // The code and the name shown stay as they were, and the focus is not moved.
        return; // a failed lookup is ignored
    }
    if (rows.found()) {
        c_.razao->setText(rows.first().text(u"razao"));
        if (next_)
            Foco_Seguro(next_);
        return;
    }
    if (ctx_.MsgBox(QStringLiteral("Fornecedor não Cadastrado!\r\nDeseja Cadastrar ?"),
                    MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Mensagem de Sistema")) == MessageService::AnswerYes) {
        ctx_.screens->open<Frm_Fornecedor>(ctx_, &screen_);
        c_.codigo->setText(QString());
        return;
    }
    c_.codigo->setText(QString());
    Foco_Seguro(c_.codigo);
}

void SupplierLookup::Pesquisa()
{
    // The origin is set first so that it is already in ctx_ when the search screen is created.
    ctx_.Origem_Pesquisa = origem_;
    ctx_.screens->open<Frm_Pesquisa>(ctx_, &screen_);
}

void SupplierLookup::Inclui()
{
    ctx_.screens->open<Frm_Fornecedor>(ctx_, &screen_);
    if (focusAfterInclude_)
        Foco_Seguro(c_.codigo);
}
