/*
 * Sets and clears Qt's application-wide override cursor; an instance records whether one was
 * already set, and clears it at its end only if none was.
 */
#include "toolkit/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor() : mostrou_(!QGuiApplication::overrideCursor())
{
    Ocupado();
}

WaitCursor::~WaitCursor()
{
    if (mostrou_)
        Normal();
}

void WaitCursor::Ocupado()
{
    if (!QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor::Normal()
{
    // Unwinds the whole override stack, whoever pushed onto it.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
