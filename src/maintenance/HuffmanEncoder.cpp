#include "maintenance/HuffmanEncoder.h"

#include "maintenance/BitLoops.h"
#include "maintenance/HuffmanBlock.h"
#include "maintenance/HuffmanOutput.h"
#include "maintenance/HuffmanProgress.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#ifdef TARVO_BMI2_BUILD
#include <immintrin.h>
#endif

namespace {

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

// Byte counts in four tables, so that a run of one value does not wait on a single counter (more
// tables only spread the counts over more cache lines).
constexpr int Count_Tables = 4;
using CountTables = std::uint32_t[Count_Tables][256];

void countBytes(const unsigned char* p, std::size_t n, CountTables& c, std::uint64_t& x)
{
    std::size_t i = 0;
    std::uint64_t acc = 0;
    for (; i + 16 <= n; i += 16) {
        std::uint64_t w, v;
        std::memcpy(&w, p + i, 8);
        std::memcpy(&v, p + i + 8, 8);
        acc ^= w ^ v;
        // Byte loads: cheaper than taking the bytes out of the words.
        for (int k = 0; k < 16; ++k)
            ++c[k % Count_Tables][p[i + k]];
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

// Code words of at most 56 bits, four joined per store: always when no four codes can overflow
// the buffer (Checked false), else whenever they fit, one at a time otherwise. Kept out of line so
// that the buffer stays in a register.
template <bool Checked>
[[gnu::noinline]] void writeData(const unsigned char* in, std::size_t n, BitWriter& w,
                                 const std::uint64_t* word, const std::uint8_t* len)
{
    std::uint64_t buf = w.m_buf;
    unsigned count = w.m_count;
    unsigned char* out = w.m_out;
    const auto put = [&](std::uint64_t bits, unsigned length) {
        buf |= bits << count;
        store64(out, buf);
        count += length;
        out += count >> 3;
        buf >>= count & 56;
        count &= 7;
    };
    const unsigned char* const end4 = in + (n & ~std::size_t(3));
    for (; in != end4; in += 4) {
        const unsigned a = in[0], b = in[1], c = in[2], d = in[3];
        // Joined apart from the waiting bits: one shift and one add depend on the last group.
        const unsigned ab = len[a] + len[b];
        const unsigned abc = ab + len[c];
        const unsigned total = abc + len[d];
        if (!Checked || count + total <= 63) [[likely]] {
            put(word[a] | (word[b] << len[a]) | (word[c] << ab) | (word[d] << abc), total);
        } else {
            put(word[a], len[a]);
            put(word[b], len[b]);
            put(word[c], len[c]);
            put(word[d], len[d]);
        }
    }
    for (std::size_t k = 0; k < (n & 3); ++k)
        put(word[in[k]], len[in[k]]);
    w.m_buf = buf;
    w.m_count = count;
    w.m_out = out;
}

[[gnu::noinline, TARVO_SCALAR]] void mapBytes(const unsigned char* __restrict in, std::size_t n,
                                              unsigned char* __restrict out,
                                              const unsigned char* __restrict map)
{
    // Eight bytes per store: one store a byte would be the limit.
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t v = 0;
        for (int b = 0; b < 8; ++b)
            v |= std::uint64_t(map[in[k + b]]) << (8 * b);
        std::memcpy(out + k, &v, 8);
    }
    for (; k < n; ++k)
        out[k] = map[in[k]];
}

// Two input bytes at a time: both codes joined, and their length (0 where the two take more than
// Pair_Bits bits).
constexpr unsigned Pair_Bits = 27;
constexpr std::uint32_t Pair_Input = 1u << 20;

struct PairTable {
    std::uint32_t code[65536];
    std::uint8_t length[65536];
};

void buildPairs(PairTable& pair, const std::uint64_t* word, const std::uint8_t* len)
{
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned a = 0; a < 256; ++a) {
            const unsigned length = len[a] + len[b];
            const bool fits = length <= Pair_Bits;
            pair.code[a | b << 8] = fits ? std::uint32_t(word[a] | (word[b] << len[a])) : 0;
            pair.length[a | b << 8] = fits ? std::uint8_t(length) : 0;
        }
    }
}

// Two pairs per store: 54 bits and the 7 waiting fit the buffer. Pairs that do not fit the table
// go one code at a time; Checked false: every pair fits (no code is longer than half of it).
template <bool Checked>
[[gnu::always_inline]] inline void
writePairsBody(const unsigned char* in, std::size_t n, BitWriter& w, const PairTable& pair,
               const std::uint64_t* word, const std::uint8_t* len)
{
    std::uint64_t buf = w.m_buf;
    unsigned count = w.m_count;
    unsigned char* out = w.m_out;
    const auto put = [&](std::uint64_t bits, unsigned length) {
        buf |= bits << count;
        store64(out, buf);
        count += length;
        out += count >> 3;
        buf >>= count & 56;
        count &= 7;
    };
    if constexpr (!Checked) {
        // Eight bytes a turn: half the loop's own work per byte.
        const unsigned char* const end8 = in + (n & ~std::size_t(7));
        for (; in != end8; in += 8) {
            std::uint16_t i[4];
            std::memcpy(i, in, 8);
            const unsigned l0 = pair.length[i[0]];
            const unsigned l2 = pair.length[i[2]];
            put(pair.code[i[0]] | (std::uint64_t(pair.code[i[1]]) << l0), l0 + pair.length[i[1]]);
            put(pair.code[i[2]] | (std::uint64_t(pair.code[i[3]]) << l2), l2 + pair.length[i[3]]);
        }
        n &= 7;
    }
    const unsigned char* const end4 = in + (n & ~std::size_t(3));
    for (; in != end4; in += 4) {
        std::uint16_t i0, i1;
        std::memcpy(&i0, in, 2);
        std::memcpy(&i1, in + 2, 2);
        const unsigned l0 = pair.length[i0];
        const unsigned l1 = pair.length[i1];
        if (Checked && (l0 == 0 || l1 == 0)) [[unlikely]] {
            for (int k = 0; k < 4; ++k)
                put(word[in[k]], len[in[k]]);
            continue;
        }
        put(pair.code[i0] | (std::uint64_t(pair.code[i1]) << l0), l0 + l1);
    }
    for (std::size_t k = 0; k < (n & 3); ++k)
        put(word[in[k]], len[in[k]]);
    w.m_buf = buf;
    w.m_count = count;
    w.m_out = out;
}

template <bool Checked>
[[gnu::noinline]] void writePairsPlain(const unsigned char* in, std::size_t n, BitWriter& w,
                                       const PairTable& pair, const std::uint64_t* word,
                                       const std::uint8_t* len)
{
    writePairsBody<Checked>(in, n, w, pair, word, len);
}

#ifdef TARVO_BMI2_BUILD
template <bool Checked>
[[gnu::noinline, TARVO_BMI2]] void
writePairsBmi2(const unsigned char* in, std::size_t n, BitWriter& w, const PairTable& pair,
               const std::uint64_t* word, const std::uint8_t* len)
{
    writePairsBody<Checked>(in, n, w, pair, word, len);
}
#endif

template <bool Checked>
void writePairsOf(const unsigned char* in, std::size_t n, BitWriter& w, const PairTable& pair,
                  const std::uint64_t* word, const std::uint8_t* len)
{
#ifdef TARVO_BMI2_BUILD
    if (hasBmi2())
        return writePairsBmi2<Checked>(in, n, w, pair, word, len);
#endif
    writePairsPlain<Checked>(in, n, w, pair, word, len);
}

void writePairs(const unsigned char* in, std::size_t n, BitWriter& w, const PairTable& pair,
                const std::uint64_t* word, const std::uint8_t* len, unsigned maxLength)
{
    if (2 * maxLength <= Pair_Bits)
        writePairsOf<false>(in, n, w, pair, word, len);
    else
        writePairsOf<true>(in, n, w, pair, word, len);
}

#ifdef TARVO_BMI2_BUILD
// Codes of at most Group_Code_Bits bits, looked up 64 bytes at a time with byte permutes: their low
// and high bytes and their lengths, each a 256-byte table. Four such codes and the 7 bits waiting
// fit the writer's 64-bit buffer.
constexpr unsigned Group_Code_Bits = 14;

struct GroupTables {
    alignas(64) unsigned char low[256];
    alignas(64) unsigned char high[256];
    alignas(64) unsigned char length[256];
};

// Each group: the codes of four input bytes joined (at most 56 bits) and their length.
struct Groups {
    alignas(64) std::uint64_t code[16];
    alignas(64) std::uint64_t length[16];
};

[[gnu::always_inline, TARVO_VBMI]] inline __m512i lookUp(__m512i x, __mmask64 top,
                                                         const __m512i* table)
{
    return _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(table[0], x, table[1]),
                                  _mm512_permutex2var_epi8(table[2], x, table[3]));
}

// 32 codes of 16 bits and their lengths to 8 groups: pairs joined in 32-bit lanes, then in 64-bit
// ones (every shift is by a length, at most 28 bits).
using U32x16 = std::uint32_t __attribute__((vector_size(64)));
using U64x8 = std::uint64_t __attribute__((vector_size(64)));

[[gnu::always_inline, TARVO_VBMI]] inline void join(__m512i code, __m512i length, std::uint64_t* to,
                                                    std::uint64_t* lengthTo)
{
    const U32x16 c16 = U32x16(code);
    const U32x16 l16 = U32x16(length) & 0xffff;
    const U64x8 c32 = U64x8((c16 & 0xffff) | ((c16 >> 16) << l16));
    const U64x8 l32 = U64x8(l16 + (U32x16(length) >> 16));
    const U64x8 low = l32 & 0xffffffff;
    const U64x8 joined = (c32 & 0xffffffff) | ((c32 >> 32) << low);
    const U64x8 lengths = low + (l32 >> 32);
    std::memcpy(to, &joined, sizeof joined);
    std::memcpy(lengthTo, &lengths, sizeof lengths);
}

[[gnu::always_inline, TARVO_VBMI]] inline void makeGroups(const unsigned char* in,
                                                          const __m512i (&t)[3][4], Groups& g)
{
    const __m512i x = _mm512_loadu_si512(in);
    const __mmask64 top = _mm512_movepi8_mask(x);
    const __m512i low = lookUp(x, top, t[0]);
    const __m512i high = lookUp(x, top, t[1]);
    const __m512i length = lookUp(x, top, t[2]);
    const __m512i zero = _mm512_setzero_si512();
    // Unpacking works within 16-byte lanes: the low halves give groups 0 and 1 of each lane, the
    // high halves groups 2 and 3.
    join(_mm512_unpacklo_epi8(low, high), _mm512_unpacklo_epi8(length, zero), g.code, g.length);
    join(_mm512_unpackhi_epi8(low, high), _mm512_unpackhi_epi8(length, zero), g.code + 8,
         g.length + 8);
}

// Writes the codes of the first n / 64 * 64 bytes (none when n < 128) and returns how many bytes
// that is. The groups of the next 64 bytes are made before the current ones are written, so that
// their loads never wait on the vector stores that made them.
[[gnu::noinline, TARVO_VBMI]] std::size_t writeGroups(const unsigned char* in, std::size_t n,
                                                      BitWriter& w, const GroupTables& tables)
{
    if (n < 128)
        return 0;
    __m512i t[3][4];
    for (int k = 0; k < 4; ++k) {
        t[0][k] = _mm512_load_si512(tables.low + 64 * k);
        t[1][k] = _mm512_load_si512(tables.high + 64 * k);
        t[2][k] = _mm512_load_si512(tables.length + 64 * k);
    }
    std::uint64_t buf = w.m_buf;
    unsigned count = w.m_count;
    unsigned char* out = w.m_out;
    Groups groups[2];
    const auto put = [&](const Groups& g) {
        constexpr int Order[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
        for (const int k : Order) {
            buf |= g.code[k] << count;
            store64(out, buf);
            count += unsigned(g.length[k]);
            out += count >> 3;
            buf >>= count & 56;
            count &= 7;
        }
    };
    const std::size_t blocks = n / 64;
    makeGroups(in, t, groups[0]);
    for (std::size_t b = 1; b < blocks; ++b) {
        makeGroups(in + 64 * b, t, groups[b & 1]);
        put(groups[(b - 1) & 1]);
    }
    put(groups[(blocks - 1) & 1]);
    w.m_buf = buf;
    w.m_count = count;
    w.m_out = out;
    return blocks * 64;
}
#endif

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

    // Nodes without a parent, in index order (a new node has the highest index, so it goes last),
    // with their weights beside them for the scan.
    std::vector<int> free;
    std::vector<std::uint32_t> weight;
    free.reserve(nodes.size());
    weight.reserve(nodes.size());
    for (int i = 0; i < int(nodes.size()); ++i) {
        free.push_back(i);
        weight.push_back(nodes[std::size_t(i)].weight);
    }
    while (free.size() > 1) {
        // Candidates A and B by their place in `free`; a lighter node replaces the heavier one,
        // A when both weigh the same.
        std::size_t pa = 0, pb = 1;
        std::uint32_t wa = weight[0], wb = weight[1];
        for (std::size_t k = 2; k < free.size(); ++k) {
            const std::uint32_t w = weight[k];
            if (wb > wa) {
                if (w < wb) {
                    pb = k;
                    wb = w;
                }
            } else if (w < wa) {
                pa = k;
                wa = w;
            }
        }
        const int a = free[pa];
        const int b = free[pb];
        for (const std::size_t p : {std::max(pa, pb), std::min(pa, pb)}) {
            free.erase(free.begin() + std::ptrdiff_t(p));
            weight.erase(weight.begin() + std::ptrdiff_t(p));
        }
        const int index = int(nodes.size());
        Node inner;
        inner.weight = wa + wb;
        inner.child0 = a;
        inner.child1 = b;
        nodes.push_back(inner);
        nodes[std::size_t(a)].parent = index;
        nodes[std::size_t(b)].parent = index;
        free.push_back(index);
        weight.push_back(inner.weight);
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

void HuffmanEncoder::stored(const HuffmanInput& input, HuffmanOutput& out)
{
    using namespace HuffmanBlock;
    out.expect(input.length + Signature_Size);
    out.put(Stored_Signature, Signature_Size);
    // In pieces, so that a mapped input can go as it is written.
    constexpr std::uint64_t Piece = 4 << 20;
    for (std::uint64_t at = 0; at < input.length; at += Piece) {
        const std::uint64_t n = std::min(Piece, input.length - at);
        out.put(input.data + at, std::size_t(n));
        input.pass(at + n);
    }
}

QByteArray HuffmanEncoder::encode(const unsigned char* data, std::uint32_t length,
                                  HuffmanProgress& progress)
{
    HuffmanMemoryOutput out;
    encode(HuffmanInput{data, length, {}}, out, progress);
    return out.take();
}

void HuffmanEncoder::encode(const HuffmanInput& input, HuffmanOutput& out,
                            HuffmanProgress& progress)
{
    const unsigned char* const data = input.data;
    const auto length = std::uint32_t(input.length);
    Q_ASSERT(input.length == length);
    if (length == 0)
        return stored(input, out);

    CountTables c = {};
    std::uint64_t x = 0;
    progress.stretches(length, 1000, 7, 0, [&](std::uint64_t from, std::uint64_t to) {
        // In pieces, so that a mapped input lets go of what was counted as it goes.
        constexpr std::uint64_t Piece = 1 << 20;
        for (std::uint64_t at = from; at < to; at += Piece) {
            const std::uint64_t end = std::min(to, at + Piece);
            countBytes(data + at, std::size_t(end - at), c, x);
            input.pass(end);
        }
    });
    const unsigned char checksum = fold(x);
    Counts counts{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < Count_Tables; ++k)
            counts[v] += c[k][v];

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
        return stored(input, out);

    // The checksum was taken while counting; its percentages are raised here, in their order.
    progress.multiples(0, length - 1, 10000, length, 5, 7);

    const std::uint64_t headerBytes =
        HuffmanBlock::Pairs_At + 2 * std::uint64_t(symbols) + (codeBits + 7) / 8;
    const std::uint64_t total = headerBytes + dataBytes;
    out.expect(total);
    std::span<unsigned char> room = out.room();
    unsigned char* base = room.data();
    unsigned char* limit = base + room.size();
    HuffmanBlock::writeHeader(base, checksum, length, symbols);
    unsigned char* pairs = base + HuffmanBlock::Pairs_At;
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
    // Every value with an 8-bit code: each byte becomes one byte.
    const bool bytewise = std::all_of(len, len + 256, [](std::uint8_t l) { return l == 8; });
    unsigned char byteCode[256];
    for (int v = 0; v < 256; ++v)
        byteCode[v] = static_cast<unsigned char>(word[v]);
#ifdef TARVO_BMI2_BUILD
    const bool groupsOf4 = !bytewise && maxLength <= Group_Code_Bits && hasVbmi() &&
                           encoderMayUse(EncoderVectors::Avx512);
    GroupTables groupTables;
    for (int v = 0; v < 256 && groupsOf4; ++v) {
        groupTables.low[v] = static_cast<unsigned char>(word[v]);
        groupTables.high[v] = static_cast<unsigned char>(word[v] >> 8);
        groupTables.length[v] = len[v];
    }
#else
    constexpr bool groupsOf4 = false;
#endif
    // The pair table pays for its 320 KiB on large inputs.
    std::unique_ptr<PairTable> pair;
    if (!bytewise && !groupsOf4 && maxLength <= 56 && length >= Pair_Input) {
        pair = std::make_unique<PairTable>();
        buildPairs(*pair, word, len);
    }
    // A bounded output takes the data in pieces that cannot overflow its room: n codes end at
    // most n * perCode + 1 bytes further on, and the writers store 8 bytes at a time.
    const std::size_t perCode = (maxLength + 7) / 8;
    constexpr std::size_t Store_Slack = 16;
    BitWriter w(dataStart);
    progress.stretches(length, 10000, 88, 12, [&](std::uint64_t from, std::uint64_t to) {
        while (from < to) {
            std::size_t n = std::size_t(to - from);
            if (out.bounded()) {
                if (std::size_t(limit - w.m_out) < Store_Slack + 4096 * perCode) {
                    // The partial last byte stays in the writer's buffer and goes with the next.
                    out.wrote(std::size_t(w.m_out - base));
                    room = out.room();
                    base = w.m_out = room.data();
                    limit = base + room.size();
                }
                n = std::min(n, std::size_t(limit - w.m_out - Store_Slack) / perCode);
            }
            const unsigned char* const in = data + from;
            if (bytewise) {
                mapBytes(in, n, w.m_out, byteCode);
                w.m_out += n;
            } else if (groupsOf4) {
#ifdef TARVO_BMI2_BUILD
                const std::size_t done = writeGroups(in, n, w, groupTables);
                writeData<false>(in + done, n - done, w, word, len);
#endif
            } else if (pair) {
                writePairs(in, n, w, *pair, word, len, maxLength);
            } else if (maxLength <= 14) {
                writeData<false>(in, n, w, word, len);
            } else if (maxLength <= 56) {
                writeData<true>(in, n, w, word, len);
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    w.putCode(table[in[k]]);
            }
            from += n;
            input.pass(from);
        }
    });
    unsigned char* const end = w.finish();
    out.wrote(std::size_t(end - base));
    progress.finish();
}
