#include "maintenance/HuffmanEncoder.h"

#include "maintenance/HuffmanProgress.h"
#include "maintenance/LargeArray.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned char Stored_Signature[4] = {72, 69, 48, 13};
constexpr unsigned char Compressed_Signature[4] = {72, 69, 51, 13};

struct Node {
    int parent = -1;
    int child0 = -1;
    int child1 = -1;
    int value = -1;
    std::uint32_t weight = 0;
};

inline void store64(unsigned char* p, std::uint64_t v)
{
    // The block is little-endian by definition; the bit writer relies on a little-endian host.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(p, &v, 8);
}

// LSB-first bit writer with a 64-bit buffer; needs 8 bytes of slack after the last byte written.
struct BitWriter {
    explicit BitWriter(unsigned char* out) : m_out(out) {}

    // n <= 56
    void put(std::uint64_t bits, unsigned n)
    {
        m_buf |= bits << m_count;
        m_count += n;
        flush();
    }
    void putCode(const HuffmanEncoder::Code& code)
    {
        for (unsigned done = 0; done < code.length;) {
            const unsigned n = std::min(56u, code.length - done);
            put(extract(code.bits, done, n), n);
            done += n;
        }
    }
    // Pads the last byte with zero bits; returns the position after it.
    unsigned char* finish()
    {
        if (m_count > 0) {
            *m_out++ = static_cast<unsigned char>(m_buf);
            m_buf = 0;
            m_count = 0;
        }
        return m_out;
    }

    std::uint64_t m_buf = 0;
    unsigned m_count = 0;
    unsigned char* m_out;

    void flush()
    {
        store64(m_out, m_buf);
        m_out += m_count >> 3;
        m_buf >>= m_count & 56;
        m_count &= 7;
    }

    static std::uint64_t extract(const std::array<std::uint64_t, 4>& w, unsigned start, unsigned n)
    {
        const unsigned word = start >> 6;
        const unsigned shift = start & 63;
        std::uint64_t v = w[word] >> shift;
        if (shift != 0 && word + 1 < 4)
            v |= w[word + 1] << (64 - shift);
        return v & ((std::uint64_t(1) << n) - 1);
    }
};

void countBytes(const unsigned char* p, std::size_t n, std::uint32_t (&c)[4][256], std::uint64_t& x)
{
    std::size_t i = 0;
    std::uint64_t acc = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        acc ^= w;
        ++c[0][w & 0xff];
        ++c[1][(w >> 8) & 0xff];
        ++c[2][(w >> 16) & 0xff];
        ++c[3][(w >> 24) & 0xff];
        ++c[0][(w >> 32) & 0xff];
        ++c[1][(w >> 40) & 0xff];
        ++c[2][(w >> 48) & 0xff];
        ++c[3][w >> 56];
    }
    for (; i < n; ++i) {
        acc ^= p[i];
        ++c[0][p[i]];
    }
    x ^= acc;
}

unsigned char fold(std::uint64_t x)
{
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    return static_cast<unsigned char>(x);
}

// Code words of at most 56 bits. Four codes go in per flush whenever they fit together, which is
// the usual case; otherwise they go one at a time.
unsigned char* writeData(const unsigned char* in, std::size_t n, BitWriter& w,
                         const std::uint64_t* word, const std::uint8_t* len)
{
    std::uint64_t buf = w.m_buf;
    unsigned count = w.m_count;
    unsigned char* out = w.m_out;
    auto one = [&](unsigned a) {
        buf |= word[a] << count;
        count += len[a];
        store64(out, buf);
        out += count >> 3;
        buf >>= count & 56;
        count &= 7;
    };
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const unsigned a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 3];
        const unsigned s1 = count + len[a];
        const unsigned s2 = s1 + len[b];
        const unsigned s3 = s2 + len[c];
        const unsigned s4 = s3 + len[d];
        if (s4 <= 63) [[likely]] {
            buf |= (word[a] << count) | (word[b] << s1) | (word[c] << s2) | (word[d] << s3);
            store64(out, buf);
            out += s4 >> 3;
            buf >>= s4 & 56;
            count = s4 & 7;
        } else {
            one(a);
            one(b);
            one(c);
            one(d);
        }
    }
    for (; i < n; ++i)
        one(in[i]);
    w.m_buf = buf;
    w.m_count = count;
    w.m_out = out;
    return out;
}

} // namespace

HuffmanEncoder::CodeTable HuffmanEncoder::codes(const Counts& counts)
{
    CodeTable table{};
    std::vector<Node> nodes;
    nodes.reserve(511);
    for (int v = 0; v < 256; ++v) {
        if (counts[v] != 0) {
            Node leaf;
            leaf.value = v;
            leaf.weight = counts[v];
            nodes.push_back(leaf);
        }
    }
    if (nodes.empty())
        return table;

    // Nodes without a parent, in index order (a new node has the highest index, so it goes last).
    std::vector<int> free;
    free.reserve(nodes.size());
    for (int i = 0; i < int(nodes.size()); ++i)
        free.push_back(i);
    while (free.size() > 1) {
        int a = free[0];
        int b = free[1];
        for (std::size_t k = 2; k < free.size(); ++k) {
            const int i = free[k];
            int& heavier = nodes[b].weight > nodes[a].weight ? b : a;
            if (nodes[i].weight < nodes[heavier].weight)
                heavier = i;
        }
        std::erase_if(free, [a, b](int i) { return i == a || i == b; });
        free.push_back(int(nodes.size()));
        Node inner;
        inner.weight = nodes[a].weight + nodes[b].weight;
        inner.child0 = a;
        inner.child1 = b;
        const int index = int(nodes.size());
        nodes.push_back(inner);
        nodes[a].parent = index;
        nodes[b].parent = index;
    }

    // Walk from the root, bit 0 before bit 1; a lone value keeps the empty code.
    struct Step {
        int node;
        Code path;
    };
    std::vector<Step> stack;
    stack.push_back({int(nodes.size()) - 1, Code{}});
    while (!stack.empty()) {
        Step s = stack.back();
        stack.pop_back();
        const Node& n = nodes[s.node];
        if (n.value >= 0) {
            table[n.value] = s.path;
            continue;
        }
        Code one = s.path;
        one.bits[one.length >> 6] |= std::uint64_t(1) << (one.length & 63);
        ++one.length;
        Code zero = s.path;
        ++zero.length;
        stack.push_back({n.child1, one});
        stack.push_back({n.child0, zero});
    }
    return table;
}

QByteArray HuffmanEncoder::stored(const unsigned char* data, std::uint32_t length)
{
    QByteArray out = largeArray(qsizetype(length) + 4);
    std::memcpy(out.data(), Stored_Signature, 4);
    if (length > 0)
        std::memcpy(out.data() + 4, data, length);
    return out;
}

QByteArray HuffmanEncoder::encode(const unsigned char* data, std::uint32_t length,
                                  HuffmanProgress& progress)
{
    if (length == 0)
        return stored(data, 0);

    std::uint32_t c[4][256] = {};
    std::uint64_t x = 0;
    for (std::uint32_t i = 0; i < length; i += 1000) {
        progress.at(i, length, 7, 0);
        countBytes(data + i, std::min<std::uint32_t>(1000, length - i), c, x);
    }
    const unsigned char checksum = fold(x);
    Counts counts{};
    for (int v = 0; v < 256; ++v)
        counts[v] = c[0][v] + c[1][v] + c[2][v] + c[3][v];

    const CodeTable table = codes(counts);
    std::uint64_t dataBits = 0;
    std::uint64_t codeBits = 0;
    unsigned symbols = 0;
    unsigned maxLength = 0;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] == 0)
            continue;
        ++symbols;
        dataBits += std::uint64_t(counts[v]) * table[v].length;
        codeBits += table[v].length;
        maxLength = std::max<unsigned>(maxLength, table[v].length);
    }
    const std::uint64_t dataBytes = (dataBits + 7) / 8;
    if (dataBytes == 0 || dataBytes > length)
        return stored(data, length);

    // The checksum was taken while counting; its percentages are raised here, in their order.
    progress.multiples(0, length - 1, 10000, length, 5, 7);

    const std::uint64_t headerBytes = 11 + 2 * std::uint64_t(symbols) + (codeBits + 7) / 8;
    const std::uint64_t total = headerBytes + dataBytes;
    QByteArray block = largeArray(qsizetype(total + 8));
    auto* out = reinterpret_cast<unsigned char*>(block.data());
    std::memcpy(out, Compressed_Signature, 4);
    out[4] = checksum;
    for (int k = 0; k < 4; ++k)
        out[5 + k] = static_cast<unsigned char>(length >> (8 * k));
    out[9] = static_cast<unsigned char>(symbols);
    out[10] = static_cast<unsigned char>(symbols >> 8);
    unsigned char* pairs = out + 11;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] != 0) {
            *pairs++ = static_cast<unsigned char>(v);
            *pairs++ = table[v].length;
        }
    }
    BitWriter codeWriter(pairs);
    for (int v = 0; v < 256; ++v)
        if (counts[v] != 0)
            codeWriter.putCode(table[v]);
    unsigned char* const dataStart = codeWriter.finish();

    std::uint64_t word[256];
    std::uint8_t len[256];
    for (int v = 0; v < 256; ++v) {
        word[v] = table[v].bits[0];
        len[v] = table[v].length;
    }
    BitWriter w(dataStart);
    for (std::uint32_t i = 0; i < length; i += 10000) {
        progress.at(i, length, 88, 12);
        const std::uint32_t n = std::min<std::uint32_t>(10000, length - i);
        if (maxLength <= 56) {
            writeData(data + i, n, w, word, len);
        } else {
            for (std::uint32_t k = 0; k < n; ++k)
                w.putCode(table[data[i + k]]);
        }
    }
    unsigned char* const end = w.finish();
    Q_ASSERT(std::uint64_t(end - out) == total);
    (void)end;
    block.resize(qsizetype(total));
    progress.finish();
    return block;
}
