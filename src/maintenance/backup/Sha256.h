#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// SHA-256 of a backup file, and the one-line form sha256sum writes and checks.
class Sha256 {
public:
    // Lower-case hex digest.
    static QString of(const QByteArray& bytes);
    // "<digest>  <file name>\n".
    static QByteArray line(const QString& digest, const QString& fileName);
    // The digest of such a line (the first one); nullopt when the text is not one.
    static std::optional<QString> parse(const QByteArray& text);
};
