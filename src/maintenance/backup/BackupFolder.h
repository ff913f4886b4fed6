#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The files of a backup folder: tarvo_Backup.bk, its .sha256, and the dated copies that
// tarvo-admin backup --keep leaves beside it.
class BackupFolder {
public:
    static constexpr auto Nome = "tarvo_Backup.bk";
    static constexpr auto Extensao_Sha = ".sha256";

    // The backup file of a chosen folder: the name is appended directly to a folder that ends
    // with a separator (a root), after a separator to any other.
    static QString arquivo(const QString& pasta);
    static QString sha256De(const QString& arquivoBackup) { return arquivoBackup + Extensao_Sha; }
    // A name for a dated copy taken at that moment, not yet used in the folder.
    static QString datado(const QString& pasta, const QDateTime& quando);
    // The dated copies of the folder, oldest first.
    static QStringList datados(const QString& pasta);
    // Removes all but the newest `manter` dated copies (with their .sha256); the removed.
    static QStringList poda(const QString& pasta, int manter);
    // Removes the temporary files an interrupted backup left in the folder.
    static void removeSobras(const QString& pasta);
};
