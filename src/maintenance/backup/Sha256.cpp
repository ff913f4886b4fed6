/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, in one call or piece by piece, and
 * writes and reads the checksum line that goes with a file. Digests come out as lower-case hex and
 * parse folds what it reads to lower case, so the two compare as plain strings.
 */
#include "maintenance/backup/Sha256.h"

#include <QRegularExpression>
#include <new>
#include <openssl/evp.h>

// An empty string reports an OpenSSL failure; a real digest has 64 hex digits, so the two cannot
// be confused.
QString Sha256::of(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &size, EVP_sha256(), nullptr) !=
        1)
        return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex());
}

Sha256::Stream::Stream() : ctx_(EVP_MD_CTX_new())
{
    if (!ctx_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::Stream::~Stream()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}

void Sha256::Stream::add(const void* bytes, std::size_t n)
{
    // An empty piece never reaches OpenSSL, so bytes may be null when n is 0.
    if (n > 0)
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), bytes, n);
}

QString Sha256::Stream::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), digest, &size) != 1)
        return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex());
}

QByteArray Sha256::line(const QString& digest, const QString& fileName)
{
    return digest.toLatin1() + "  " + fileName.toUtf8() + '\n';
}

std::optional<QString> Sha256::parse(const QByteArray& text)
{
    // sha256sum also accepts "*" before the name (binary mode) and upper-case digits.
    static const QRegularExpression form(QStringLiteral("^([0-9a-fA-F]{64}) [ *]"));
    const QString first = QString::fromUtf8(text.left(text.indexOf('\n')));
    const auto m = form.match(first);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLower();
}
