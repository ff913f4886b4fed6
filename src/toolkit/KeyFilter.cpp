#include "toolkit/KeyFilter.h"

#include "rotex/Rotex_Text.h"

#include <QCoreApplication>
#include <QKeyEvent>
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
    if (resending_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() != 1 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const short code = short(text.at(0).unicode());
    const short changed = filter_(code);
    if (changed == code)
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
