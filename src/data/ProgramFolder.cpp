#include "data/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

#ifndef TARVO_INSTALLED_BINDIR
#define TARVO_INSTALLED_BINDIR "/usr/bin"
#endif

namespace {

QString pastaDefinida;

} // namespace

void Define_Pasta_Executavel(const QString& pasta)
{
    pastaDefinida = pasta;
}

QString Escolhe_Pasta_Programa(const ProgramFolderFacts& f)
{
    if (!f.home.isEmpty())
        return QDir::cleanPath(QDir(f.workingFolder).absoluteFilePath(f.home));
    if (!f.installed && f.executableFolderWritable)
        return f.executableFolder;
    // A shared folder named for all users must be absolute: it is read from every
    // user's working folder.
    if (!f.sharedHome.isEmpty() && QDir::isAbsolutePath(f.sharedHome))
        return QDir::cleanPath(f.sharedHome);
    return f.userDataFolder;
}

ProgramFolderFacts Fatos_Pasta_Programa()
{
    ProgramFolderFacts f;
    f.home = qEnvironmentVariable("TARVO_HOME");
    f.workingFolder = QDir::currentPath();
    f.executableFolder =
        pastaDefinida.isEmpty() ? QCoreApplication::applicationDirPath() : pastaDefinida;
    // Root may write anywhere; an installed program still keeps its files apart.
    f.installed = QDir::cleanPath(f.executableFolder) == QStringLiteral(TARVO_INSTALLED_BINDIR);
    f.executableFolderWritable =
        ::access(QFile::encodeName(f.executableFolder).constData(), W_OK) == 0;
    const QSettings shared(QStringLiteral("/etc/tarvo/tarvo.conf"), QSettings::IniFormat);
    f.sharedHome = shared.value(QStringLiteral("paths/home")).toString();
    // The same folder whichever of the programs asks (tarvo or tarvo-admin).
    const QString genericData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    f.userDataFolder = QDir(genericData).filePath(QStringLiteral("Tarvo"));
    return f;
}
