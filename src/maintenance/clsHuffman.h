#pragma once

#include "maintenance/HuffmanError.h"
#include "maintenance/HuffmanFiles.h"
#include "maintenance/HuffmanOutput.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

// The backup codec: a static Huffman code of a block's own byte frequencies, in the block layout of
// the users' backup files. Shows nothing itself; errors are HuffmanError (thrown, or returned by
// EncodeFile).
class clsHuffman : public QObject {
    Q_OBJECT

public:
    // The block's length field is 32 bits: this is the largest input it can describe.
    static constexpr qint64 Tamanho_Maximo = 0xFFFFFFFFLL;

    explicit clsHuffman(QObject* parent = nullptr);

    // Replaces the array with the block of its first ByteLen bytes.
    void EncodeByte(QByteArray& ByteArray, quint32 ByteLen);
    // The whole array; refused when it is larger than Tamanho_Maximo.
    void EncodeByte(QByteArray& ByteArray);
    // Replaces the array with the bytes the block of its first ByteLen bytes holds; unchanged on
    // error.
    void DecodeByte(QByteArray& ByteArray, quint32 ByteLen);
    void DecodeByte(QByteArray& ByteArray);

    // Writes the block of SourceFile to DestFile (replaced whole or not at all). Returns the error,
    // if any. By default in constant memory whatever the file's size.
    std::optional<HuffmanError> EncodeFile(const QString& SourceFile, const QString& DestFile,
                                           const HuffmanFileOptions& options = {});
    // Writes the bytes of the block in SourceFile to DestFile (replaced whole or not at all).
    // Throws.
    void DecodeFile(const QString& SourceFile, const QString& DestFile,
                    const HuffmanFileOptions& options = {});

    // The block of input written to out as it is made, or the bytes of the block in input: a
    // file of any size passes in constant memory. Throw HuffmanError; for Decode, what reached
    // out before an error is to be thrown away.
    void Encode(const HuffmanInput& input, HuffmanOutput& out);
    void Decode(const HuffmanInput& input, HuffmanOutput& out);

    // Text as Latin-1 bytes, one character per byte both ways, so any block survives as text.
    QString EncodeString(const QString& Text);
    QString DecodeString(const QString& Text);

    // What the user is told after EncodeFile succeeded.
    static QString Mensagem_Sucesso();

signals:
    // 0..100 while a block is encoded or decoded, raised only when the value changes.
    void Progress(qint16 Procent);

private:
    QByteArray encode(const QByteArray& data, qsizetype length, const QString& source);
    QByteArray decode(const QByteArray& data, qsizetype length);
};
