#pragma once

#include "maintenance/HuffmanFiles.h"

#include <QByteArray>
#include <QString>

// A file replaced whole or not at all: written to a temporary file beside it, flushed to disk,
// renamed over it, and the folder flushed. Until commit() the old file is untouched; a temporary
// file not committed is removed. Errors throw BackupError (Codec, with the system's error).
class AtomicFile {
public:
    // Temporary files are the target's name followed by this and six random characters.
    static constexpr auto Sufixo_Temporario = ".partial-";

    explicit AtomicFile(QString target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The whole contents, on disk when this returns.
    void write(const QByteArray& bytes);
    // The contents in pieces as they are made: begin(), append() any number of times, finish()
    // (on disk when it returns).
    void begin();
    void append(const char* bytes, qint64 n);
    void finish();
    // The same contents as other's (already written): a hard link where the file system has
    // them, else other's temporary file copied in pieces.
    void writeSameAs(const AtomicFile& other);
    void commit();

    const QString& target() const { return target_; }
    // The file written and not yet committed (empty before write).
    const QString& temporary() const { return temp_; }

    // Removes a temporary file that no AtomicFile is writing (a leftover of a killed run); true
    // when it removed it.
    static bool removeUnlessWritten(const QString& path);
    // Removes a file and flushes its folder; true when it is gone.
    static bool remove(const QString& path);
    static void syncFolder(const QString& folder);

private:
    void open();
    QString target_;
    QString temp_;
    int fd_ = -1;
    WriteBehind behind_;
};
