#include "shell/DesktopSystem.h"

#include <QApplication>
#include <QProcess>

void DesktopSystem::Encerra()
{
    // exit() ends every running event loop, the nested modal ones included.
    QCoreApplication::exit(0);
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
