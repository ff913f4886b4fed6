// Arbitrary bytes as a block (must decode safely or fail with a codec error) and as an input (must
// come back unchanged from its block).
#include "maintenance/clsHuffman.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_codec: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    clsHuffman codec;

    QByteArray block = input;
    try {
        codec.DecodeByte(block, quint32(size));
        // Whatever decoded must survive its own round trip.
        QByteArray again = block;
        codec.EncodeByte(again);
        codec.DecodeByte(again);
        check(again == block, "decoded bytes do not survive a round trip");
    } catch (const HuffmanError& e) {
        check(e.number() == HuffmanError::Numero_Codec, "unexpected error number");
        check(block == input, "a failed decode changed the array");
    }

    QByteArray encoded = input;
    codec.EncodeByte(encoded, quint32(size));
    check(encoded.size() <= qsizetype(size) + 11 + 512 + 8160,
          "block larger than the format allows");
    codec.DecodeByte(encoded);
    check(encoded == input, "round trip changed the input");
    return 0;
}
