#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

// SHA-256 of a backup file, and the one-line form sha256sum writes and checks.
class Sha256 {
public:
    // A digest taken piece by piece.
    class Stream {
    public:
        Stream();
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        void add(const void* bytes, std::size_t n);
        // Lower-case hex digest of everything added; the stream is done with.
        QString hex();

    private:
        void* ctx_;
    };

    // Lower-case hex digest.
    static QString of(const QByteArray& bytes);
    // "<digest>  <file name>\n".
    static QByteArray line(const QString& digest, const QString& fileName);
    // The digest of such a line (the first one); nullopt when the text is not one.
    static std::optional<QString> parse(const QByteArray& text);
};
