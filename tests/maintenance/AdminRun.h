/*
 * Runs the tarvo-admin program to its end and returns its exit code and both output streams, read
 * as UTF-8.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// tarvo-admin run as a real process, with its program folder (TARVO_HOME) given.
struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

inline Saida Admin(const QString& home, const QStringList& args,
                   const QProcessEnvironment& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    // Inserted last, so home wins over a TARVO_HOME in extra.
    env.insert(QStringLiteral("TARVO_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"), args);
    p.waitForFinished(120000);
    // A crash gives -1, as its exit code means nothing.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
