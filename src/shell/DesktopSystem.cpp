#include "shell/DesktopSystem.h"

#include <QApplication>
#include <QProcess>

void DesktopSystem::Encerra()
{
    // exit() ends every running event loop, the nested modal ones included; the
    // queued one also ends a loop that starts later (the program may be ended
    // while it loads, before its main loop runs).
    QCoreApplication::exit(0);
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void DesktopSystem::Beep()
{
    QApplication::beep();
}

bool DesktopSystem::Inicia_Programa(const QString& program, const QStringList& args)
{
    if (program.trimmed().isEmpty())
        return false;
    // The program and its arguments are passed as a list: no shell reads them.
    return QProcess::startDetached(program, args);
}
