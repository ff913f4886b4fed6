#include "toolkit/KeyPreview.h"

#include "toolkit/Grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

KeyPreview::KeyPreview(QWidget* screen, bool enterAsTab)
    : QObject(screen), screen_(screen), enterAsTab_(enterAsTab)
{
    qApp->installEventFilter(this);
}

void KeyPreview::on(int key, std::function<void()> action)
{
    actions_[key] = std::move(action);
}

void KeyPreview::afterEnter(std::function<void()> action)
{
    afterEnter_ = std::move(action);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // Keys of this screen only; a handled key is consumed at its first delivery,
    // so propagation to the parents never runs an action twice.
    if (target->window() != screen_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int code = key->key();
    // The keypad's Enter is the Enter key too, unless the screen names it apart.
    if (code == Qt::Key_Enter && actions_.count(Qt::Key_Enter) == 0)
        code = Qt::Key_Return;
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (auto it = actions_.find(code); it != actions_.end() && plain) {
        auto action = it->second; // may close and destroy the screen
        if (action)
            action();
        return true;
    }
    // A grid that acts on Enter (its current row) takes the key itself.
    if (code == Qt::Key_Return) {
        auto* grid = qobject_cast<Grid*>(target);
        if (grid && grid->EnterActs())
            return false;
    }
    if (enterAsTab_ && plain && code == Qt::Key_Return) {
        QPointer<QObject> alive(this);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(screen_, &tab);
        if (alive && afterEnter_)
            afterEnter_();
        return true;
    }
    // A screen closes on Esc only where it says so.
    if (code == Qt::Key_Escape)
        return true;
    return false;
}
