#pragma once

#include <QByteArray>
#include <cstdint>

class HuffmanOutput;
class HuffmanProgress;
struct HuffmanInput;

// Restores the bytes of a block. Whatever the block claims, nothing is read outside it and the
// output is allocated only once the data bits are known to be able to produce it.
class HuffmanDecoder {
public:
    // Throws HuffmanError.
    static QByteArray decode(const unsigned char* data, std::uint64_t length,
                             HuffmanProgress& progress);
    // The bytes of the block to out, as they are made; what went to out before an error is to be
    // thrown away.
    static void decode(const HuffmanInput& input, HuffmanOutput& out, HuffmanProgress& progress);
};
