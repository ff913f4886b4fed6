// Arbitrary bytes as a block (must decode exactly as a plain bit-by-bit walk of the format does, or
// fail with a codec error where the walk fails) and as an input (must come back unchanged from its
// block).
#include "maintenance/BitLoops.h"
#include "maintenance/HuffmanBlock.h"
#include "maintenance/clsHuffman.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Aborts rather than returning, so the fuzzer records the current input as a crash; unlike assert,
// it also works in builds that define NDEBUG.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_codec: %s\n", what);
        std::abort();
    }
}

// The format read the slow, obvious way: no tables, no speculation, one bit at a time.
std::optional<QByteArray> walk(const unsigned char* d, std::size_t n)
{
    using namespace HuffmanBlock;
    const Kind kind = HuffmanBlock::kind(d, n);
    if (kind == Kind::Stored)
        return QByteArray(reinterpret_cast<const char*>(d) + Signature_Size,
                          qsizetype(n - Signature_Size));
    // The checksum and length are read right after this, so a block shorter than Count_At is
    // turned away first.
    if (kind == Kind::Unknown || n < Count_At)
        return std::nullopt;
    const unsigned char checksum = d[Checksum_At];
    const std::uint32_t length = HuffmanBlock::length(d);
    // Only a signed block may hold nothing: an empty input is stored.
    if (length == 0)
        return checksum == 0 && kind == Kind::Compressed ? std::optional<QByteArray>(QByteArray())
                                                         : std::nullopt;
    if (n < Header_Size)
        return std::nullopt;
    const std::size_t count = HuffmanBlock::count(d);
    // A pair takes two bytes, the symbol and its code length, and the whole table must lie inside
    // the block.
    if (Pairs_At + 2 * count > n)
        return std::nullopt;
    // Symbols the table leaves out keep length 0 and get no code; one listed twice keeps the later
    // length.
    unsigned bits[256] = {};
    for (std::size_t k = 0; k < count; ++k)
        bits[d[Pairs_At + 2 * k]] = d[Pairs_At + 1 + 2 * k];

    struct Node {
        int child[2] = {-1, -1};
        int value = -1;
    };
    // Node 0 is the root. Children are held as indexes, not pointers, because emplace_back may
    // move the vector's storage.
    std::vector<Node> tree(1);
    std::size_t pos = (Pairs_At + 2 * count) * 8;
    // Codes follow each other in order of byte value, whatever the order of the pairs, and are
    // read from the low bit of each byte upwards.
    for (int v = 0; v < 256; ++v) {
        int node = 0;
        for (unsigned k = 0; k < bits[v]; ++k, ++pos) {
            if (pos / 8 >= n)
                return std::nullopt;
            const int bit = (d[pos / 8] >> (pos % 8)) & 1;
            if (tree[std::size_t(node)].child[bit] < 0) {
                tree[std::size_t(node)].child[bit] = int(tree.size());
                tree.emplace_back();
            }
            node = tree[std::size_t(node)].child[bit];
        }
        // Without this test a symbol of length 0 would turn the root into a leaf.
        if (bits[v] != 0)
            tree[std::size_t(node)].value = v;
    }
    // The data starts on the next whole byte after the codes: bit 83 moves to 88, while 88 stays.
    pos = (pos + 7) / 8 * 8;

    QByteArray out;
    unsigned char x = 0;
    int node = 0;
    while (std::uint32_t(out.size()) < length) {
        if (pos / 8 >= n)
            return std::nullopt;
        // A missing child means that no code starts with these bits. With an empty table that
        // happens at the first bit.
        node = tree[std::size_t(node)].child[(d[pos / 8] >> (pos % 8)) & 1];
        ++pos;
        if (node < 0)
            return std::nullopt;
        if (tree[std::size_t(node)].value >= 0) {
            out.append(char(tree[std::size_t(node)].value));
            x ^= static_cast<unsigned char>(tree[std::size_t(node)].value);
            node = 0;
        }
    }
    return x == checksum ? std::optional<QByteArray>(out) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    clsHuffman codec;

    const std::optional<QByteArray> expected = walk(data, size);
    // The codec works in place, so input stays apart as the reference for the later comparisons.
    QByteArray block = input;
    try {
        codec.DecodeByte(block, quint32(size));
        check(expected.has_value(), "decoded a block the plain walk rejects");
        check(block == *expected, "decoded bytes differ from the plain walk");
        // QByteArray keeps a zero after its last byte; finding anything else there shows an
        // overrun.
        check(block.constData()[block.size()] == '\0', "decoding wrote past the output");
        // Whatever decoded must survive its own round trip.
        QByteArray again = block;
        codec.EncodeByte(again);
        codec.DecodeByte(again);
        check(again == block, "decoded bytes do not survive a round trip");
    } catch (const HuffmanError& e) {
        // The second decode sits in the same try, so an error from the round trip also lands here
        // and fails, as expected then holds a value.
        check(!expected.has_value(), "rejected a block the plain walk decodes");
        check(e.number() == HuffmanError::Numero_Codec, "unexpected error number");
        check(block == input, "a failed decode changed the array");
    }

    QByteArray encoded = input;
    codec.EncodeByte(encoded, quint32(size));
    // Without the AVX-512 loops the block must be the same.
    encoderVectors() = EncoderVectors::None;
    QByteArray without = input;
    codec.EncodeByte(without, quint32(size));
    // The choice outlasts this call. Left at None, both encodes of the next input would take the
    // same path and comparing them would prove nothing.
    encoderVectors() = EncoderVectors::Avx512;
    check(without == encoded, "the encoder wrote another block without AVX-512");
    check(std::uint64_t(encoded.size()) <=
              size + HuffmanBlock::Largest_Block - HuffmanBlock::Largest_Input,
          "block larger than the format allows");
    codec.DecodeByte(encoded);
    check(encoded == input, "round trip changed the input");
    return 0;
}
