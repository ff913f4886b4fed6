#include "maintenance/clsHuffman.h"

#include "data/FileError.h"

#include "maintenance/HuffmanBlock.h"
#include "maintenance/HuffmanDecoder.h"
#include "maintenance/HuffmanEncoder.h"
#include "maintenance/HuffmanProgress.h"
#include "maintenance/LargeArray.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace {

const QString Encode_Source = QStringLiteral("clsHuffman.Encode()");
const QString EncodeFile_Source = QStringLiteral("clsHuffman.EncodeFile()");
const QString DecodeFile_Source = QStringLiteral("clsHuffman.DecodeFile()");

const QString Too_Large = QStringLiteral("The data is too large (the block can hold at most "
                                         "4294967295 bytes)");
const QString Not_A_Block = QStringLiteral("The data either was not compressed with HE3 or is "
                                           "corrupt (larger than any block)");

// errno is read right after the failing call; ENOMEDIUM is what a missing removable disk gives.
// The system's description is the program's own, naming the file.
HuffmanError systemError(const QString& source, FileError::Acao acao, const QFileDevice& file,
                         int err)
{
    if (err == 0)
        return HuffmanError(qint32(file.error()), source, file.errorString());
    return HuffmanError(err, source, FileError::texto(acao, file.fileName(), err),
                        err == ENOMEDIUM);
}

HuffmanError outOfMemory(const QString& source)
{
    return HuffmanError::codec(source, QStringLiteral("Out of memory"));
}

} // namespace

clsHuffman::clsHuffman(QObject* parent) : QObject(parent) {}

QByteArray clsHuffman::encode(const QByteArray& data, qsizetype length, const QString& source)
{
    if (length < 0 || length > data.size())
        throw HuffmanError::codec(source, QStringLiteral("ByteLen is larger than the array"));
    if (length > Tamanho_Maximo)
        throw HuffmanError::codec(source, Too_Large);
    HuffmanProgress progress([this](qint16 v) { emit Progress(v); });
    return HuffmanEncoder::encode(reinterpret_cast<const unsigned char*>(data.constData()),
                                  std::uint32_t(length), progress);
}

QByteArray clsHuffman::decode(const QByteArray& data, qsizetype length)
{
    if (length < 0 || length > data.size())
        throw HuffmanError::codec(QStringLiteral("clsHuffman.Decode()"),
                                  QStringLiteral("ByteLen is larger than the array"));
    HuffmanProgress progress([this](qint16 v) { emit Progress(v); });
    return HuffmanDecoder::decode(reinterpret_cast<const unsigned char*>(data.constData()),
                                  std::uint64_t(length), progress);
}

void clsHuffman::EncodeByte(QByteArray& ByteArray, quint32 ByteLen)
{
    ByteArray = encode(ByteArray, qsizetype(ByteLen), Encode_Source);
}

void clsHuffman::EncodeByte(QByteArray& ByteArray)
{
    ByteArray = encode(ByteArray, ByteArray.size(), Encode_Source);
}

void clsHuffman::DecodeByte(QByteArray& ByteArray, quint32 ByteLen)
{
    ByteArray = decode(ByteArray, qsizetype(ByteLen));
}

void clsHuffman::DecodeByte(QByteArray& ByteArray)
{
    ByteArray = decode(ByteArray, ByteArray.size());
}

QByteArray clsHuffman::readWhole(const QString& path, const QString& source, qint64 limit,
                                 const QString& tooLargeText)
{
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        // A file in a folder the user may not enter is there all the same.
        errno = 0;
        if (::access(QFile::encodeName(path).constData(), F_OK) != 0 && errno == EACCES)
            throw systemError(source, FileError::Acao::Ler, file, EACCES);
        throw HuffmanError::codec(source, QStringLiteral("Source file does not exist"));
    }
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw systemError(source, FileError::Acao::Ler, file, errno);
    const qint64 size = file.size();
    if (size > limit)
        throw HuffmanError::codec(source, tooLargeText);
    QByteArray bytes = largeArray(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 n = file.read(bytes.data() + done, size - done);
        if (n < 0)
            throw systemError(source, FileError::Acao::Ler, file, errno);
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(qsizetype(done));
    return bytes;
}

void clsHuffman::writeWhole(const QString& path, const QByteArray& bytes, const QString& source)
{
    // Written beside the target and renamed over it once flushed: the old file or the new one,
    // never neither.
    QSaveFile file(path);
    const bool existed = QFileInfo::exists(path);
    if (QFileInfo(path).isDir())
        throw systemError(source, FileError::Acao::Gravar, file, EISDIR);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw systemError(source, FileError::Acao::Gravar, file, errno);
    // A new file holds the whole database: readable by its owner only. A replaced one keeps its
    // permissions.
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const int err = errno;
            file.cancelWriting();
            throw systemError(source, FileError::Acao::Gravar, file, err);
        }
        done += n;
    }
    errno = 0;
    if (!file.commit())
        throw systemError(source, FileError::Acao::Gravar, file, errno);
}

std::optional<HuffmanError> clsHuffman::EncodeFile(const QString& SourceFile,
                                                   const QString& DestFile)
{
    try {
        QByteArray bytes = readWhole(SourceFile, EncodeFile_Source, Tamanho_Maximo, Too_Large);
        bytes = encode(bytes, bytes.size(), EncodeFile_Source);
        writeWhole(DestFile, bytes, EncodeFile_Source);
    } catch (const HuffmanError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return outOfMemory(EncodeFile_Source);
    }
    return std::nullopt;
}

void clsHuffman::DecodeFile(const QString& SourceFile, const QString& DestFile)
{
    try {
        // Nothing larger was ever written by the encoder: refused before it is read.
        QByteArray bytes = readWhole(SourceFile, DecodeFile_Source,
                                     qint64(HuffmanBlock::Largest_Block), Not_A_Block);
        bytes = decode(bytes, bytes.size());
        writeWhole(DestFile, bytes, DecodeFile_Source);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(DecodeFile_Source);
    }
}

QString clsHuffman::EncodeString(const QString& Text)
{
    QByteArray bytes = Text.toLatin1();
    EncodeByte(bytes);
    return QString::fromLatin1(bytes);
}

QString clsHuffman::DecodeString(const QString& Text)
{
    QByteArray bytes = Text.toLatin1();
    DecodeByte(bytes);
    return QString::fromLatin1(bytes);
}

QString clsHuffman::Mensagem_Sucesso()
{
    return QStringLiteral(
        "BACKUP realizado com sucesso !\r\nLembre-se de efetuar backup todos os dias");
}
