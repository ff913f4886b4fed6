#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

class HuffmanProgress;
class HuffmanOutput;
struct HuffmanInput;

// Builds the block of a byte range: the static code of its own byte frequencies, or the stored
// form.
class HuffmanEncoder {
public:
    struct Code {
        std::uint8_t length = 0;             // bits, 0 for an absent value or a lone one
        std::array<std::uint64_t, 4> bits{}; // first bit in bit 0 of bits[0]
    };
    using CodeTable = std::array<Code, 256>;
    using Counts = std::array<std::uint32_t, 256>;

    // The code every byte value gets from the tree those counts build (tie-breaks included).
    static CodeTable codes(const Counts& counts);

    static QByteArray encode(const unsigned char* data, std::uint32_t length,
                             HuffmanProgress& progress);
    // The block of input (at most 4294967295 bytes) to out, as it is made.
    static void encode(const HuffmanInput& input, HuffmanOutput& out, HuffmanProgress& progress);

private:
    static void stored(const HuffmanInput& input, HuffmanOutput& out);
};
