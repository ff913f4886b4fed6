#include "toolkit/FieldLeft.h"

#include "rotex/Rotex_Text.h"

#include <QApplication>
#include <QWidget>

FieldLeft::FieldLeft(QWidget* screen) : QObject(screen)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

void FieldLeft::watch(QWidget* field, Handler onLeave)
{
    if (!field)
        return;
    if (handlers_.count(field) == 0)
        connect(field, &QObject::destroyed, this, [this, field] { handlers_.erase(field); });
    handlers_[field] = std::move(onLeave);
}

void FieldLeft::trigger(QWidget* field, QWidget* focusTo)
{
    auto it = handlers_.find(field);
    if (it == handlers_.end() || !it->second)
        return;
    // A copy: the handler may re-register or close the screen.
    Handler h = it->second;
    h(focusTo);
}

FieldLeft* FieldLeft::of(QWidget* field)
{
    for (QWidget* w = field; w; w = w->parentWidget()) {
        const auto watchers = w->findChildren<FieldLeft*>(QString(), Qt::FindDirectChildrenOnly);
        for (FieldLeft* f : watchers)
            if (f->handlers_.count(field))
                return f;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void FieldLeft::focusChanged(QWidget* old, QWidget* now)
{
    // Focus going to another window (a message box, a nested screen) or to
    // nothing is not a leave: the field gets the focus back afterwards.
    if (!old || !now || old->window() != now->window())
        return;
    QWidget* field = nullptr;
    for (QWidget* w = old; w; w = w->parentWidget()) {
        if (handlers_.count(w)) {
            field = w;
            break;
        }
        if (w->isWindow())
            break;
    }
    if (!field || field == now || field->isAncestorOf(now))
        return;
    trigger(field, now);
}

void Run_Field_Left(QWidget* field, QWidget* focusTo)
{
    if (FieldLeft* f = FieldLeft::of(field))
        f->trigger(field, focusTo);
}

bool Run_Focused_Left(QWidget* focusTo)
{
    // The labelled field's own clean-up first, as a real focus change runs it.
    for (QWidget* w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* rotex = qobject_cast<Rotex_Text*>(w)) {
            rotex->Limpa_Saida();
            break;
        }
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (FieldLeft* f = FieldLeft::of(w)) {
            f->trigger(w, focusTo);
            return true;
        }
        if (w->isWindow())
            break;
    }
    return false;
}
