/*
 * Tracks which document number was last looked up and whether the next save updates it. Leaving
 * the field runs left, choosing from a list runs call, and both go through lookUp, which alone
 * sets the mode from the lookup's result. A save asks stopSave first.
 */
#include "movements/DocumentNumber.h"

#include "rotex/Rotex_Text.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"

#include <QTimer>
#include <algorithm>
#include <utility>

DocumentNumber::DocumentNumber(Variaveis& ctx, FieldLeft& left, const Setup& setup, Lookup lookup)
    : QObject(&left), ctx_(ctx), setup_(setup), lookup_(std::move(lookup))
{
    setObjectName(QStringLiteral("DocumentNumber"));
    if (setup_.campo && setup_.naSaida)
        left.watch(setup_.campo, [this](QWidget* para) { this->left(para); });
}

QString DocumentNumber::typed() const
{
    return setup_.campo ? setup_.campo->Text().trimmed() : QString();
}

void DocumentNumber::left(QWidget* para)
{
    const auto& sem = setup_.semConsulta;
    // Moving to one of these widgets leaves number and mode untouched.
    if (std::find(sem.begin(), sem.end(), para) != sem.end())
        return;
    const QString numero = typed();
    if (numero.isEmpty() || numero == numero_)
        return;
    if (lookUp(numero) != Found::None && para && para == setup_.salvar) {
        pararSalvar_ = true; // for the save that runs right after this step only
        // If no save consumes the flag, it is cleared on the next pass of the event loop, so a
        // later save isn't blocked.
        QTimer::singleShot(0, this, [this] { pararSalvar_ = false; });
    }
}

DocumentNumber::Found DocumentNumber::call(const QString& numero)
{
    if (!numero.isEmpty() && setup_.campo)
        setup_.campo->setText(numero);
    const QString n = numero.isEmpty() ? typed() : numero.trimmed();
    return n.isEmpty() ? Found::None : lookUp(n);
}

DocumentNumber::Found DocumentNumber::lookUp(const QString& numero)
{
    Found achado = Found::None;
    // Number and mode stay as they were, so leaving the field again retries the lookup.
    if (!Protegido(ctx_, [&] { achado = lookup_(numero); }))
        return Found::Refused; // the read failed: nothing is saved on a guess
    switch (achado) {
    case Found::None:
        numero_ = numero;
        alterar_ = false;
        break;
    case Found::Called:
        numero_ = numero;
        alterar_ = true;
        break;
    case Found::Refused:
        novo();
        break;
    }
    return achado;
}

void DocumentNumber::novo()
{
    numero_.clear();
    alterar_ = false;
}

bool DocumentNumber::stopSave()
{
    // Reading the flag also clears it, so a second press of save goes through.
    return std::exchange(pararSalvar_, false);
}
