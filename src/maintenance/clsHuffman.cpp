/*
 * Puts one interface over the Huffman encoder and decoder, for byte arrays, files, streams and
 * text. The array and text calls end in the private encode and decode, and the file calls open
 * both ends and pass them to the stream versions. Each of these paths checks its limits before the
 * codec runs and wraps the Progress signal in a HuffmanProgress that lives as long as the call.
 * The signal is raised on the thread that called, so a receiver living in another thread gets it
 * queued.
 */
#include "maintenance/clsHuffman.h"

#include "maintenance/HuffmanBlock.h"
#include "maintenance/HuffmanDecoder.h"
#include "maintenance/HuffmanEncoder.h"
#include "maintenance/HuffmanFiles.h"
#include "maintenance/HuffmanProgress.h"

namespace {

// These names go into the errors as their source, so a message tells which public call failed.
const QString Encode_Source = QStringLiteral("clsHuffman.Encode()");
const QString EncodeFile_Source = QStringLiteral("clsHuffman.EncodeFile()");
const QString DecodeFile_Source = QStringLiteral("clsHuffman.DecodeFile()");

const QString Too_Large = QStringLiteral("The data is too large (the block can hold at most "
                                         "4294967295 bytes)");
const QString Not_A_Block = QStringLiteral("The data either was not compressed with HE3 or is "
                                           "corrupt (larger than any block)");

HuffmanError outOfMemory(const QString& source)
{
    return HuffmanError::codec(source, QStringLiteral("Out of memory"));
}

} // namespace

clsHuffman::clsHuffman(QObject* parent) : QObject(parent) {}

QByteArray clsHuffman::encode(const QByteArray& data, qsizetype length, const QString& source)
{
    // length may be shorter than the array, in which case only the leading bytes are encoded; a
    // longer one would read past the end.
    if (length < 0 || length > data.size())
        throw HuffmanError::codec(source, QStringLiteral("ByteLen is larger than the array"));
    // The cast to 32 bits below is exact only because of this test: one byte over the limit would
    // wrap to a length of 0.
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
    // The array is assigned only after encode has returned, so an exception leaves the caller's
    // bytes as they were.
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

// Turns both codec errors and memory exhaustion into a returned value, whereas DecodeFile throws
// them. Other exceptions still pass through, so a caller cannot rely on the return value alone.
std::optional<HuffmanError> clsHuffman::EncodeFile(const QString& SourceFile,
                                                   const QString& DestFile,
                                                   const HuffmanFileOptions& options)
{
    try {
        const MappedInput source(SourceFile, EncodeFile_Source, Tamanho_Maximo, Too_Large,
                                 options.keptBetweenPasses);
        HuffmanFileOutput out(DestFile, EncodeFile_Source);
        Encode(source.input(), out);
        // Comes last on purpose: an exception while encoding skips it, and the destination is not
        // replaced.
        out.commit(options.replaced);
    } catch (const HuffmanError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return outOfMemory(EncodeFile_Source);
    }
    return std::nullopt;
}

void clsHuffman::DecodeFile(const QString& SourceFile, const QString& DestFile,
                            const HuffmanFileOptions& options)
{
    try {
        // Nothing larger was ever written by the encoder: refused before it is read.
        const MappedInput source(SourceFile, DecodeFile_Source, qint64(HuffmanBlock::Largest_Block),
                                 Not_A_Block);
        HuffmanFileOutput out(DestFile, DecodeFile_Source);
        Decode(source.input(), out);
        // Reached only when the whole block has been decoded, so a corrupt source never replaces
        // the destination.
        out.commit(options.replaced);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(DecodeFile_Source);
    }
}

void clsHuffman::Encode(const HuffmanInput& input, HuffmanOutput& out)
{
    // Repeated here because a caller may pass its own input, which has not gone through the limit
    // EncodeFile gives to MappedInput.
    if (input.length > std::uint64_t(Tamanho_Maximo))
        throw HuffmanError::codec(EncodeFile_Source, Too_Large);
    HuffmanProgress progress([this](qint16 v) { emit Progress(v); });
    HuffmanEncoder::encode(input, out, progress);
}

void clsHuffman::Decode(const HuffmanInput& input, HuffmanOutput& out)
{
    HuffmanProgress progress([this](qint16 v) { emit Progress(v); });
    HuffmanDecoder::decode(input, out, progress);
}

// Text may hold only characters up to U+00FF. Others have no Latin-1 byte and would not come back
// from DecodeString.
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
