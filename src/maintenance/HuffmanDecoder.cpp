#include "maintenance/HuffmanDecoder.h"

#include "maintenance/HuffmanError.h"
#include "maintenance/HuffmanProgress.h"
#include "maintenance/LargeArray.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned Table_Bits = 12;
constexpr unsigned Table_Size = 1u << Table_Bits;

// A small block is not worth a large table: building it would cost more than the walk.
unsigned tableBits(std::uint64_t dataBytes)
{
    return dataBytes < 512 ? 8 : dataBytes < 8192 ? 10 : Table_Bits;
}
constexpr std::uint64_t Progress_Step = 10000;

[[noreturn]] void truncated()
{
    throw HuffmanError::codec(
        QStringLiteral("clsHuffman.Decode()"),
        QStringLiteral("The data is corrupt (the block ends before the data it describes)"));
}

[[noreturn]] void badCode()
{
    throw HuffmanError::codec(
        QStringLiteral("clsHuffman.Decode()"),
        QStringLiteral("The data is corrupt (it holds a code that does not exist)"));
}

[[noreturn]] void badChecksum()
{
    throw HuffmanError::codec(
        QStringLiteral("clsHuffman.Decode()"),
        QStringLiteral("The data might be corrupted (checksum did not match expected value)"));
}

inline std::uint64_t load64(const unsigned char* p)
{
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

struct Node {
    std::int32_t child[2] = {-1, -1};
    std::int16_t value = -1;
    std::uint8_t depth = 0;
};

// The tree the block's codes describe, and a lookup of the first `bits` bits: up to three whole
// codes per entry. A value on a node ends a code there, whatever lies below it.
class CodeTree {
public:
    std::vector<Node> nodes;
    // Bits 0-5: bits taken (0 = the slow walk must decide), 6-7: values, 8-31: the values, first
    // lowest.
    std::uint32_t fast[Table_Size];
    unsigned bits = Table_Bits;
    unsigned minDepth = 0;

    void add(int value, const unsigned char* bits, std::uint64_t start, unsigned length)
    {
        int node = 0;
        for (unsigned k = 0; k < length; ++k) {
            const std::uint64_t pos = start + k;
            const int bit = (bits[pos >> 3] >> (pos & 7)) & 1;
            int next = nodes[node].child[bit];
            if (next < 0) {
                next = int(nodes.size());
                Node child;
                child.depth = static_cast<std::uint8_t>(nodes[node].depth + 1);
                nodes.push_back(child);
                nodes[node].child[bit] = next;
            }
            node = next;
        }
        nodes[node].value = static_cast<std::int16_t>(value);
    }

    void buildTable(unsigned tableBits)
    {
        bits = tableBits;
        const unsigned size = 1u << bits;
        minDepth = 256;
        for (const Node& n : nodes)
            if (n.value >= 0)
                minDepth = std::min<unsigned>(minDepth, n.depth);
        std::uint16_t single[Table_Size];
        std::fill_n(single, size, std::uint16_t(0));
        fill(single, 0, 0, 0);
        for (unsigned i = 0; i < size; ++i) {
            unsigned taken = single[i] >> 8;
            fast[i] = 0;
            if (taken == 0)
                continue;
            std::uint32_t values = single[i] & 0xff;
            unsigned count = 1;
            while (count < 3) {
                // The entry for the rest is valid only if its code lies within the bits the index
                // holds.
                const unsigned next = single[i >> taken];
                const unsigned length = next >> 8;
                if (length == 0 || taken + length > bits)
                    break;
                values |= (next & 0xffu) << (8 * count);
                taken += length;
                ++count;
            }
            fast[i] = taken | (count << 6) | (values << 8);
        }
    }

private:
    // value | length << 8 for a code of at most `bits` bits; missing and longer codes stay 0.
    void fill(std::uint16_t* single, int node, unsigned depth, unsigned prefix)
    {
        for (unsigned b = 0; b < 2; ++b) {
            const int c = nodes[node].child[b];
            const unsigned p = prefix | (b << depth);
            const unsigned d = depth + 1;
            if (c >= 0 && nodes[c].value >= 0) {
                const auto entry = static_cast<std::uint16_t>(unsigned(nodes[c].value) | (d << 8));
                for (unsigned i = p; i < (1u << bits); i += 1u << d)
                    single[i] = entry;
            } else if (c >= 0 && d < bits) {
                fill(single, c, d, p);
            }
        }
    }
};

class Walk {
public:
    Walk(const CodeTree& tree, const unsigned char* data, std::uint64_t size)
        : m_tree(tree), m_data(data), m_size(size), m_bits(size * 8)
    {
    }

    std::uint64_t bitpos = 0;

    // One code, bit by bit, bounds-checked.
    unsigned char slow()
    {
        int node = 0;
        for (;;) {
            if (bitpos >= m_bits)
                truncated();
            const int bit = (m_data[bitpos >> 3] >> (bitpos & 7)) & 1;
            ++bitpos;
            const int c = m_tree.nodes[node].child[bit];
            if (c < 0)
                badCode();
            if (m_tree.nodes[c].value >= 0)
                return static_cast<unsigned char>(m_tree.nodes[c].value);
            node = c;
        }
    }

    bool canRunFast(const unsigned char* o, const unsigned char* oend) const
    {
        return (bitpos >> 3) + 16 <= m_size && oend - o >= 16;
    }

    // Four table lookups per refill while 8 input bytes and 16 output bytes remain. Returns false
    // when a code needs the slow walk.
    bool fast(unsigned char*& o, const unsigned char* oend, std::uint64_t maxBytes)
    {
        const std::uint64_t start = bitpos >> 3;
        const unsigned char* p = m_data + start;
        const unsigned char* const stop = m_data + std::min(m_size - 8, start + maxBytes);
        const unsigned skip = unsigned(bitpos & 7);
        std::uint64_t buf = load64(p) >> skip;
        unsigned nb = 56 - skip;
        p += 7;
        const std::uint32_t* const table = m_tree.fast;
        const std::uint64_t mask = (std::uint64_t(1) << m_tree.bits) - 1;
        bool ok = true;
        auto step = [&]() {
            const std::uint32_t e = table[buf & mask];
            const unsigned taken = e & 63;
            if (taken == 0)
                return false;
            const std::uint32_t values = e >> 8;
            std::memcpy(o, &values, 4);
            o += (e >> 6) & 3;
            buf >>= taken;
            nb -= taken;
            return true;
        };
        while (p <= stop && oend - o >= 16) {
            buf |= load64(p) << nb;
            p += (63 - nb) >> 3;
            nb |= 56;
            if (!step() || !step() || !step() || !step()) {
                ok = false;
                break;
            }
        }
        bitpos = std::uint64_t(p - m_data) * 8 - nb;
        return ok;
    }

private:
    const CodeTree& m_tree;
    const unsigned char* m_data;
    std::uint64_t m_size;
    std::uint64_t m_bits;
};

} // namespace

QByteArray HuffmanDecoder::decode(const unsigned char* data, std::uint64_t length,
                                  HuffmanProgress& progress)
{
    if (length >= 4 && data[0] == 72 && data[1] == 69 && data[3] == 13) {
        if (data[2] == 48) {
            QByteArray out = largeArray(qsizetype(length) - 4);
            std::memcpy(out.data(), data + 4, std::size_t(length - 4));
            return out;
        }
        if (data[2] != 51)
            throw HuffmanError::codec(
                QStringLiteral("HuffmanDecode()"),
                QStringLiteral("The data either was not compressed with HE3 or is corrupt "
                               "(identification string not found)"));
    }
    if (length < 9)
        truncated();
    const unsigned char checksum = data[4];
    std::uint32_t outLength = 0;
    for (int k = 0; k < 4; ++k)
        outLength |= std::uint32_t(data[5 + k]) << (8 * k);
    if (outLength == 0) {
        if (checksum != 0)
            badChecksum();
        return QByteArray();
    }
    if (length < 11)
        truncated();
    const unsigned count = data[9] | (unsigned(data[10]) << 8);
    if (11 + 2 * std::uint64_t(count) > length)
        truncated();
    unsigned codeLength[256] = {};
    for (unsigned k = 0; k < count; ++k)
        codeLength[data[11 + 2 * k]] = data[12 + 2 * k];

    const std::uint64_t codeStart = 11 + 2 * std::uint64_t(count);
    std::uint64_t codeBits = 0;
    for (unsigned v = 0; v < 256; ++v)
        codeBits += codeLength[v];
    const std::uint64_t dataStart = codeStart + (codeBits + 7) / 8;
    if (dataStart > length)
        truncated();

    CodeTree tree;
    tree.nodes.reserve(512);
    tree.nodes.emplace_back();
    std::uint64_t at = 0;
    for (unsigned v = 0; v < 256; ++v) {
        if (codeLength[v] == 0)
            continue;
        tree.add(int(v), data + codeStart, at, codeLength[v]);
        at += codeLength[v];
    }
    const std::uint64_t dataBytes = length - dataStart;
    tree.buildTable(tableBits(dataBytes));
    // Every code takes at least minDepth bits: refuse before allocating what the bits cannot hold.
    if (outLength > dataBytes * 8 / tree.minDepth)
        truncated();

    QByteArray output = largeArray(qsizetype(outLength));
    auto* const out = reinterpret_cast<unsigned char*>(output.data());
    unsigned char* o = out;
    unsigned char* const oend = out + outLength;
    Walk walk(tree, data + dataStart, dataBytes);

    // Percentages at block positions (counted from 1) of the data bytes the walk has reached.
    std::uint64_t nextMark = (dataStart + 1 + Progress_Step - 1) / Progress_Step * Progress_Step;
    auto reached = [&] {
        const std::uint64_t visited = dataStart + (walk.bitpos + 7) / 8;
        if (visited >= nextMark) {
            progress.multiples(nextMark, visited, Progress_Step, length, 89, 0);
            nextMark = visited / Progress_Step * Progress_Step + Progress_Step;
        }
    };
    while (o < oend) {
        if (walk.canRunFast(o, oend)) {
            if (!walk.fast(o, oend, 1u << 16))
                *o++ = walk.slow();
        } else {
            *o++ = walk.slow();
        }
        reached();
    }

    std::uint64_t x = 0;
    unsigned char tail = 0;
    for (std::uint64_t i = 0; i < outLength; i += Progress_Step) {
        const std::uint64_t n = std::min<std::uint64_t>(Progress_Step, outLength - i);
        std::uint64_t k = 0;
        for (; k + 8 <= n; k += 8)
            x ^= load64(out + i + k);
        for (; k < n; ++k)
            tail ^= out[i + k];
        if (n == Progress_Step)
            progress.at(i + n, outLength, 11, 89);
    }
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    if (static_cast<unsigned char>(x ^ tail) != checksum)
        badChecksum();
    progress.finish();
    return output;
}
