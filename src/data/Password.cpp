/*
 * Encodes passwords as salted PBKDF2 hashes and checks a typed password against a stored value.
 * The stored text carries its own iteration count and salt, so checking repeats the same
 * derivation and compares the results. Values without the marker take a separate path and are
 * compared as they are.
 */
#include "data/Password.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace {

const QString Marca = QStringLiteral("$tarvo-pbkdf2-sha256$");
constexpr int TamanhoSal = 16;
constexpr int TamanhoHash = 32;

// Shared by encoding and checking, so both derive a hash of the same length with the same digest.
// A library failure throws, and is never mistaken for a wrong password.
QByteArray pbkdf2(const QByteArray& senha, const QByteArray& sal, int iteracoes)
{
    QByteArray out(TamanhoHash, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()),
                          reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()),
                          iteracoes, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

QString Codifica_Senha(const QString& senha, int iteracoes)
{
    // A count below 1 falls back to the default; any other count is used as given.
    if (iteracoes < 1)
        iteracoes = Iteracoes_Padrao;
    QByteArray sal(TamanhoSal, Qt::Uninitialized);
    // A fresh salt makes two encodings of the same password differ, so stored values cannot be
    // compared with each other to find equal passwords.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), int(sal.size())) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    const QByteArray hash = pbkdf2(senha.toUtf8(), sal, iteracoes);
    // '$' is not in the base64 alphabet, so splitting on it gives back exactly these three parts.
    return Marca + QString::number(iteracoes) + u'$' + QString::fromLatin1(sal.toBase64()) + u'$' +
           QString::fromLatin1(hash.toBase64());
}

bool Senha_Codificada(const QVariant& armazenada)
{
    return !armazenada.isNull() && armazenada.toString().startsWith(Marca);
}

bool Confere_Senha(const QString& digitada, const QVariant& armazenada)
{
    if (armazenada.isNull())
        return false;
    const QString valor = armazenada.toString();
    if (valor.isEmpty())
        return false;
    if (!valor.startsWith(Marca))
        return valor == digitada;
    const QStringList partes = valor.mid(Marca.size()).split(u'$');
    if (partes.size() != 3)
        return false;
    bool ok = false;
    // The count comes from the stored text, not from the default, so values made with another
    // count still match after the default changes.
    const int iteracoes = partes[0].toInt(&ok);
    if (!ok || iteracoes < 1)
        return false;
    const auto sal = QByteArray::fromBase64Encoding(partes[1].toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(partes[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // The size must be checked before the comparison below, which reads TamanhoHash bytes from
    // both sides.
    if (!sal || !hash || sal.decoded.isEmpty() || hash.decoded.size() != TamanhoHash)
        return false;
    const QByteArray calculado = pbkdf2(digitada.toUtf8(), sal.decoded, iteracoes);
    return CRYPTO_memcmp(calculado.constData(), hash.decoded.constData(), TamanhoHash) == 0;
}
