#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class AtomicFile;
class clsHuffman;
class Database;

// Backup and restore of the data in use, for the screens and tarvo-admin alike. Opens its own
// connections, so it may run on a worker thread while the program keeps its own open.
//
// A backup encodes a consistent, compacted snapshot (on SQLite the data file itself, read while no
// one can commit, when it has no free pages, else VACUUM INTO; one repeatable-read transaction
// written as a SQLite data file on PostgreSQL) into tarvo_Backup.bk of a folder, with its SHA-256
// beside it; both are replaced atomically, and only once the whole data passed the check and the
// written file was read back. A restore checks the backup whole before it changes anything, then
// copies it into the live data in one step (SQLite's online backup API into the open file, so
// every connection sees the new data; one transaction on PostgreSQL). Failures throw BackupError
// and leave the data as it was.
class BackupService {
public:
    // target: a SQLite file or a postgresql:// URL (Database::open's). Temporary files go beside
    // a SQLite file, and into pastaTrabalho for PostgreSQL.
    BackupService(QString target, QString pgPassword, QString pastaTrabalho);

    struct Backup_Feito {
        QString arquivo;         // tarvo_Backup.bk of the folder
        QString sha256;          // its digest
        qint64 bytes = 0;        // its size
        QString datado;          // the dated copy, when kept
        QStringList removidos;   // older dated copies removed
        bool compactada = false; // the live file was compacted in place
    };
    // manter > 0 also keeps the last `manter` backups as dated copies beside it, named by
    // `quando`.
    Backup_Feito Backup(const QString& pasta, clsHuffman& codec, int manter = 0,
                        const QDateTime& quando = {});

    struct Restore_Feito {
        qint64 bytes = 0;    // size of the restored data file
        bool sha256 = false; // the .sha256 beside the backup was checked
    };
    // A backup without its .sha256 (an older version's, or copied alone) has only the codec's
    // one-byte checksum: refused (NoChecksum) unless semSoma says the user chose to go on.
    // The data restored into must already be Tarvo's (Unsound otherwise).
    Restore_Feito Restore(const QString& arquivo, clsHuffman& codec, bool semSoma = false);

    // What is wrong with a data file for it to be restored (empty when nothing); with
    // consultasDoPrograma its stored queries must also be exactly the program's (a SQLite
    // restore brings them along; a PostgreSQL one keeps the server's).
    static QStringList Confere_Arquivo(const QString& arquivo, bool consultasDoPrograma = false);

    // Removes what an interrupted backup or restore left beside the data (the temporary
    // copies), unless one is in progress. Backup and Restore do it first themselves.
    void Remove_Sobras() const;

    // The temporary files, as a leftover of an interrupted run is found (fixed names).
    QString snapshotPath() const;
    QString decodedPath() const;

private:
    bool postgres() const;
    QString workFolder() const;
    QString temp(const QString& name) const;
    bool backupDoArquivo(const QString& pasta, clsHuffman& codec, AtomicFile& backup,
                         Backup_Feito& feito);
    bool comoCopia(Database& live, std::uint64_t mapeados) const;
    void backupDaCopia(const QString& pasta, clsHuffman& codec, AtomicFile& backup,
                       Backup_Feito& feito);
    void snapshotSqlite(const QString& destino);
    void snapshotPostgres(const QString& destino);
    bool compactIfAlone();
    void restoreSqlite(const QString& origem, const std::function<QStringList()>& confere);
    void restorePostgres(const QString& origem);
    std::unique_ptr<Database> openTarget() const;
    void exigeAlvoTarvo(const QString& recusa) const;
    void removeSobras() const;

    QString target_;
    QString pgPassword_;
    QString pastaTrabalho_;
};
