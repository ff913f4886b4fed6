#pragma once

#include "maintenance/HuffmanError.h"

#include <QString>
#include <optional>
#include <stdexcept>

// Why a backup or a restore did not happen, in the words the user is shown. The database is as it
// was before the attempt.
class BackupError : public std::runtime_error {
public:
    enum Kind {
        Database,   // the engine refused (snapshot, copy, history)
        Codec,      // the codec's own error, or reading or writing a file (see codec())
        Damaged,    // the backup file fails its SHA-256, or is not a backup block
        Foreign,    // the block holds something that is not a data file of this program
        Busy,       // another backup or restore of the same data is running
        Unsound,    // the data to back up, or the data file to restore into, fails its check
        NoChecksum, // the backup has no .sha256 beside it, and going on was not asked for
    };

    BackupError(Kind kind, QString message);
    explicit BackupError(const HuffmanError& codec);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // Set for Codec: number, source and description, and whether the medium is missing.
    const std::optional<HuffmanError>& codec() const { return m_codec; }

private:
    Kind m_kind;
    QString m_message;
    std::optional<HuffmanError> m_codec;
};
