/*
 * Runs typed characters through a caller's function before the field takes them. A Rotex_Text
 * passes the character by reference in its KeyPress signal, so it is rewritten in place. For other
 * widgets an event filter holds back the key and, if the character changed, sends a new key event
 * in its place.
 */
#include "toolkit/KeyFilter.h"

#include "rotex/ClassicKeys.h"
#include "rotex/Rotex_Text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

KeyFilter::KeyFilter(QWidget* field, Filter filter) : QObject(field), filter_(std::move(filter))
{
    field->installEventFilter(this);
}

void KeyFilter::apply(QWidget* field, Filter filter)
{
    if (!field || !filter)
        return;
    if (auto* rotex = qobject_cast<Rotex_Text*>(field)) {
        QObject::connect(rotex, &Rotex_Text::KeyPress, rotex,
                         [filter](short& KeyAscii) { KeyAscii = filter(KeyAscii); });
        return;
    }
    new KeyFilter(field, std::move(filter)); // owned by the field
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The replacement sent below passes through this same filter; without the flag its character
    // would be filtered a second time.
    if (resending_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool virgula = Virgula_Do_Teclado(*key);
    const QString text = virgula ? QStringLiteral(",") : key->text();
    if (text.size() != 1 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const short code = short(text.at(0).unicode());
    const short changed = filter_(code);
    // With virgula set, the key is replaced even if the filter kept the comma, because the
    // original event may carry another character.
    if (changed == code && !virgula)
        return false;
    if (changed != 0) {
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(),
                           QString(QChar(char16_t(changed))), key->isAutoRepeat());
        resending_ = true;
        QCoreApplication::sendEvent(watched, &replaced);
        resending_ = false;
    }
    return true;
}

void Filtra_Teclas(QWidget* field, KeyFilter::Filter filter)
{
    KeyFilter::apply(field, std::move(filter));
}

void Limita_Decimais(Rotex_Text* field, int casas)
{
    if (!field)
        return;
    QObject::connect(field, &Rotex_Text::KeyPress, field, [field, casas](short& KeyAscii) {
        if (KeyAscii < '0' || KeyAscii > '9')
            return;
        // The text as it would be with the digit typed over the selection.
        const QLineEdit* box = field->textBox();
        QString texto = box->text();
        const int inicio = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
        texto.replace(inicio, box->selectedText().size(), QChar(char16_t(KeyAscii)));
        const qsizetype virgula = texto.lastIndexOf(u',');
        // With casas 2, typing 5 at the end of 12,34 gives 12,345: 6 - 2 - 1 = 3 decimals, so the
        // digit is dropped. At the start it gives 512,34, still 2, and passes.
        if (virgula >= 0 && texto.size() - virgula - 1 > casas)
            KeyAscii = 0;
    });
}
