#include "maintenance/HuffmanDecoder.h"

#include "maintenance/BitLoops.h"
#include "maintenance/HuffmanBlock.h"
#include "maintenance/HuffmanError.h"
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

constexpr unsigned Table_Bits = 13;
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

[[noreturn]] void notIdentified()
{
    throw HuffmanError::codec(QStringLiteral("HuffmanDecode()"),
                              QStringLiteral("The data either was not compressed with HE3 or is "
                                             "corrupt (identification string not found)"));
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

// The XOR of n bytes, spread over the eight byte lanes of the result, in vectors of type V; Copy:
// also copies them to `to`, so that they are read once for both.
template <typename V, bool Copy>
[[gnu::always_inline]] inline std::uint64_t
xorBody(unsigned char* __restrict to, const unsigned char* __restrict from, std::size_t n)
{
    V x = {};
    std::size_t k = 0;
    for (; k + sizeof(V) <= n; k += sizeof(V)) {
        V v;
        std::memcpy(&v, from + k, sizeof v);
        if constexpr (Copy)
            std::memcpy(to + k, &v, sizeof v);
        x ^= v;
    }
    std::uint64_t r = 0;
    for (std::size_t i = 0; i < sizeof(V) / 8; ++i)
        r ^= x[i];
    for (; k < n; ++k) {
        if constexpr (Copy)
            to[k] = from[k];
        r ^= from[k];
    }
    return r;
}

using Words16 = std::uint64_t __attribute__((vector_size(16)));

template <bool Copy>
[[gnu::noinline]] std::uint64_t xorPlain(unsigned char* to, const unsigned char* from,
                                         std::size_t n)
{
    return xorBody<Words16, Copy>(to, from, n);
}

#ifdef TARVO_BMI2_BUILD
using Words32 = std::uint64_t __attribute__((vector_size(32)));

template <bool Copy>
[[gnu::noinline, TARVO_AVX2]] std::uint64_t xorAvx2(unsigned char* to, const unsigned char* from,
                                                    std::size_t n)
{
    return xorBody<Words32, Copy>(to, from, n);
}

// The copy and XOR with stores that go around the caches (32-byte aligned ones).
[[gnu::noinline, TARVO_AVX2]] std::uint64_t
copyXorStreaming(unsigned char* to, const unsigned char* from, std::size_t n)
{
    const std::size_t head = std::min<std::size_t>(n, (32 - (std::uintptr_t(to) & 31)) & 31);
    std::uint64_t x = xorBody<Words32, true>(to, from, head);
    to += head;
    from += head;
    n -= head;
    Words32 acc = {};
    std::size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        Words32 v;
        std::memcpy(&v, from + k, 32);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + k), __m256i(v));
        acc ^= v;
    }
    for (int i = 0; i < 4; ++i)
        x ^= acc[i];
    return x ^ xorBody<Words32, true>(to + k, from + k, n - k);
}
#endif

template <bool Copy>
std::uint64_t xorOf(unsigned char* to, const unsigned char* from, std::size_t n)
{
#ifdef TARVO_BMI2_BUILD
    if (hasAvx2())
        return xorAvx2<Copy>(to, from, n);
#endif
    return xorPlain<Copy>(to, from, n);
}

std::uint64_t xorBytes(const unsigned char* p, std::size_t n)
{
    return xorOf<false>(nullptr, p, n);
}

// streaming: with stores that go around the caches where the processor has AVX2.
std::uint64_t copyXor(unsigned char* to, const unsigned char* from, std::size_t n, bool streaming)
{
#ifdef TARVO_BMI2_BUILD
    if (streaming && hasAvx2())
        return copyXorStreaming(to, from, n);
#endif
    return xorOf<true>(to, from, n);
}

[[gnu::noinline, TARVO_SCALAR]] void mapBytes(const unsigned char* __restrict in, std::size_t n,
                                              unsigned char* __restrict out,
                                              const std::uint16_t* __restrict map)
{
    // Eight bytes per store: one store a byte would be the limit.
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t v = 0;
        for (int b = 0; b < 8; ++b)
            v |= std::uint64_t(static_cast<unsigned char>(map[in[k + b]])) << (8 * b);
        std::memcpy(out + k, &v, 8);
    }
    for (; k < n; ++k)
        out[k] = static_cast<unsigned char>(map[in[k]]);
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
    // Bits 0-5: bits taken (0 = the slow walk must decide), where a shift by the entry itself
    // takes them; 6-29: the values, first lowest; 30-31: how many values.
    std::uint32_t fast[Table_Size];
    // value | length << 8 for one code of at most `bits` bits; 0 otherwise.
    std::uint16_t single[Table_Size];
    unsigned bits = Table_Bits;
    unsigned minDepth = 0;
    // Every entry takes at least one code: the lookups need no slow walk and no test for it.
    bool complete = false;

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
        std::fill_n(single, size, std::uint16_t(0));
        fill(0, 0, 0);
        complete = true;
        for (unsigned i = 0; i < size; ++i) {
            unsigned taken = single[i] >> 8;
            fast[i] = 0;
            if (taken == 0) {
                complete = false;
                continue;
            }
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
            fast[i] = taken | (values << 6) | (count << 30);
        }
    }

    // One code from bitpos, bit by bit within `size` bytes: the value, or -1 for a code that does
    // not exist, -2 when the data ends inside the code.
    int walk(const unsigned char* data, std::uint64_t size, std::uint64_t& bitpos) const
    {
        int node = 0;
        for (std::uint64_t pos = bitpos;; ++pos) {
            if (pos >= size * 8)
                return -2;
            const int c = nodes[node].child[(data[pos >> 3] >> (pos & 7)) & 1];
            if (c < 0)
                return -1;
            if (nodes[c].value >= 0) {
                bitpos = pos + 1;
                return nodes[c].value;
            }
            node = c;
        }
    }

private:
    void fill(int node, unsigned depth, unsigned prefix)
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
                fill(c, d, p);
            }
        }
    }
};

// A position in the data bits and the output it writes to.
struct Lane {
    std::uint64_t pos;
    unsigned char* o;
};

// Four lookups take at most 52 bits (7 bytes) and give at most 12 output bytes; each stores 4
// bytes, so the last store reaches one byte past what the lookups give.
constexpr std::uint64_t Lane_Input = (4 * Table_Bits + 7) / 8;
constexpr std::ptrdiff_t Lane_Output = 12;
constexpr std::ptrdiff_t Store_Overhang = 1;
constexpr std::uint64_t Marker = std::uint64_t(1) << 63;

// The bits a round's lookups took: the marker's distance from the top. The marker is never
// shifted out, so the count needs no test for zero.
[[gnu::always_inline]] inline unsigned bitsTaken(std::uint64_t buf)
{
#if defined(__GNUC__)
    return unsigned(__builtin_clzll(buf));
#else
    return unsigned(std::countl_zero(buf));
#endif
}

// Runs up to `rounds` rounds of four lookups for each lane, side by side: the lanes' lookups do not
// wait on each other. Each round reads 8 bytes from pos / 8. Checked: an entry that takes no code
// stops the run there (a complete table has none). Returns the lane whose next code needs the
// slow walk, or -1; every lane is left on a code boundary.
template <std::size_t K, bool Checked>
[[gnu::always_inline]] inline int runLanesBody(Lane* lanes, const unsigned char* data,
                                               const std::uint32_t* table, std::uint64_t mask,
                                               std::uint64_t rounds)
{
    std::uint64_t pos[K];
    unsigned char* o[K];
    for (std::size_t j = 0; j < K; ++j) {
        pos[j] = lanes[j].pos;
        o[j] = lanes[j].o;
    }
    int stopped = -1;
    std::uint64_t buf[K];
    for (; rounds > 0; --rounds) {
        // A marker bit above the 52 bits a round can take: the bits taken are its distance from
        // the top, counted once a round instead of added up at every lookup.
        for (std::size_t j = 0; j < K; ++j)
            buf[j] = (load64(data + (pos[j] >> 3)) >> (pos[j] & 7)) | Marker;
        for (int s = 0; s < 4; ++s) {
            for (std::size_t j = 0; j < K; ++j) {
                const std::uint32_t e = table[buf[j] & mask];
                if (Checked && (e & 63) == 0) [[unlikely]] {
                    stopped = int(j);
                    for (std::size_t i = 0; i < K; ++i)
                        pos[i] += bitsTaken(buf[i]);
                    goto done;
                }
                const std::uint32_t values = e >> 6;
                std::memcpy(o[j], &values, 4);
                o[j] += e >> 30;
                // The shift takes the low six bits of its count: the entry's bits taken.
                buf[j] >>= e & 63;
            }
        }
        for (std::size_t j = 0; j < K; ++j)
            pos[j] += bitsTaken(buf[j]);
    }
done:
    for (std::size_t j = 0; j < K; ++j) {
        lanes[j].pos = pos[j];
        lanes[j].o = o[j];
    }
    return stopped;
}

template <std::size_t K, bool Checked>
[[gnu::noinline]] int runLanesPlain(Lane* lanes, const unsigned char* data,
                                    const std::uint32_t* table, std::uint64_t mask,
                                    std::uint64_t rounds)
{
    return runLanesBody<K, Checked>(lanes, data, table, mask, rounds);
}

#ifdef TARVO_BMI2_BUILD
template <std::size_t K, bool Checked>
[[gnu::noinline, TARVO_BMI2]] int runLanesBmi2(Lane* lanes, const unsigned char* data,
                                               const std::uint32_t* table, std::uint64_t mask,
                                               std::uint64_t rounds)
{
    return runLanesBody<K, Checked>(lanes, data, table, mask, rounds);
}
#endif

template <std::size_t K, bool Checked>
int runLanesOf(Lane* lanes, const unsigned char* data, const std::uint32_t* table,
               std::uint64_t mask, std::uint64_t rounds)
{
#ifdef TARVO_BMI2_BUILD
    if (hasBmi2())
        return runLanesBmi2<K, Checked>(lanes, data, table, mask, rounds);
#endif
    return runLanesPlain<K, Checked>(lanes, data, table, mask, rounds);
}

template <std::size_t K>
int runLanes(Lane* lanes, const unsigned char* data, const CodeTree& tree, std::uint64_t mask,
             std::uint64_t rounds)
{
    return tree.complete ? runLanesOf<K, false>(lanes, data, tree.fast, mask, rounds)
                         : runLanesOf<K, true>(lanes, data, tree.fast, mask, rounds);
}

// The data bits of a block and the output, decoded by one verified lane that several speculative
// lanes run ahead of. A speculative lane starts at a byte boundary further on, as if a code began
// there; once the verified lane reaches a code boundary the speculative one also passed, the two
// read the same codes from there on and the speculative lane's output is taken over. A Huffman
// code usually falls into step again within some codes, a few hundred at worst; where it does
// not, the verified lane simply decodes the stretch itself.
class Decoding {
public:
    // total: the whole output the data bits give.
    Decoding(const CodeTree& tree, const unsigned char* data, std::uint64_t size,
             std::uint64_t total)
        : m_tree(tree), m_data(data), m_size(size), m_total(total),
          m_mask((std::uint64_t(1) << tree.bits) - 1), m_bytewise(bytewise())
    {
        const std::uint64_t segment = segmentBytes();
        if (segment != 0 && !m_bytewise) {
            // Twice what a segment gives on average; a lane that fills its space just stops early.
            const std::uint64_t expected = segment * m_total / m_size;
            m_scratchBytes =
                std::ptrdiff_t(std::min<std::uint64_t>(Scratch_Bytes, 2 * expected + 4096));
            m_scratch.reset(new unsigned char[Speculative * std::size_t(m_scratchBytes)]);
        }
    }

    // Decodes the next oend - out bytes of the output into [out, oend) and returns their XOR
    // (spread over eight byte lanes); `reached(bitpos)` is called whenever the verified position
    // has moved on.
    template <typename Reached>
    std::uint64_t run(unsigned char* out, unsigned char* oend, Reached&& reached)
    {
        m_out = out;
        m_oend = oend;
        m_verified.o = out;
        std::uint64_t x = 0;
        if (m_bytewise) {
            // Every 8 bits are one whole code: a byte for a byte.
            const std::size_t n = std::size_t(m_oend - m_out);
            const unsigned char* const in = m_data + (m_verified.pos >> 3);
            for (std::size_t from = 0; from < n; from += Scratch_Bytes) {
                const std::size_t to = std::min<std::size_t>(n, from + Scratch_Bytes);
                mapBytes(in + from, to - from, m_out + from, m_tree.single);
                x ^= xorBytes(m_out + from, to - from);
                m_verified.pos += std::uint64_t(to - from) * 8;
                reached(m_verified.pos);
            }
            return x;
        }
        m_x = 0;
        m_xored = m_out;
        m_streaming = m_oend - m_out >= Streaming_Output;
        const std::uint64_t segment = m_scratch ? segmentBytes() : 0;
        while (segment != 0) {
            // Output past the room is thrown away: near its end the rounds shrink so that their
            // expected output takes at most half of what is left.
            // A round with less room than one lookup round for the verified lane would not move
            // it (data bits to spare can keep the segment large however little output is left).
            const std::uint64_t left = std::uint64_t(m_oend - m_verified.o);
            const std::uint64_t s = std::min(segment, left / (2 * Lanes) * m_size / m_total);
            if (s < Least_Segment || left < Merge_Margin + Lane_Output + Store_Overhang ||
                (m_verified.pos >> 3) + Lanes * s + Tail_Margin > m_size)
                break;
            round(s);
            reached(m_verified.pos);
        }
#ifdef TARVO_BMI2_BUILD
        // The streaming stores are ordered for other threads only by a fence.
        if (m_streaming)
            _mm_sfence();
#endif
        x = m_x ^ xorBytes(m_xored, std::size_t(m_verified.o - m_xored));
        unsigned char* const xored = m_verified.o;
        while (m_verified.o < m_oend) {
            sequential(m_size * 8, m_oend);
            if (m_verified.o < m_oend)
                *m_verified.o++ = verifiedSlow();
            reached(m_verified.pos);
        }
        return x ^ xorBytes(xored, std::size_t(m_oend - xored));
    }

private:
    static constexpr std::size_t Lanes = 6;
    static constexpr std::size_t Speculative = Lanes - 1;
    static constexpr std::ptrdiff_t Scratch_Bytes = 128 << 10;
    // Codes a speculative lane's start is walked again to meet the verified lane. Codes of nearly
    // one length can take a few hundred codes to fall into step.
    static constexpr int Meet_Codes = 768;
    // Room for a lane's last round and a slow code past its segment.
    static constexpr std::uint64_t Tail_Margin = 128;
    static constexpr std::ptrdiff_t Merge_Margin = 64;
    static constexpr std::uint64_t Least_Segment = 256;

    // Segment length for the speculative lanes: large enough to make their start-up cheap, small
    // enough that their output stays well inside the scratch space.
    std::uint64_t segmentBytes() const
    {
        if (m_size < 2048)
            return 0;
        // Expected output of a segment of s bytes: s * m_total / m_size.
        std::uint64_t s = std::uint64_t(Scratch_Bytes) * 3 / 4 * m_size / m_total;
        s = std::min<std::uint64_t>({s, 32 * 1024, (m_size - Tail_Margin) / (2 * Lanes)});
        return std::max<std::uint64_t>(s, Least_Segment);
    }

    bool bytewise() const
    {
        for (unsigned i = 0; i < 256; ++i)
            if (m_tree.single[i] >> 8 != 8)
                return false;
        return true;
    }

    unsigned char* scratch(std::size_t j) const
    {
        return m_scratch.get() + j * std::size_t(m_scratchBytes);
    }

    // Rounds a lane can run before its position passes `limit` (a byte) or its output `olimit`.
    static std::uint64_t roundsLeft(const Lane& lane, std::uint64_t limit,
                                    const unsigned char* olimit)
    {
        const std::uint64_t byte = lane.pos >> 3;
        if (byte >= limit || olimit - lane.o <= Store_Overhang)
            return 0;
        return std::min<std::uint64_t>((limit - byte) / Lane_Input,
                                       std::uint64_t(olimit - lane.o - Store_Overhang) /
                                           Lane_Output);
    }

    void round(std::uint64_t segment)
    {
        const std::uint64_t base = m_verified.pos >> 3;
        Lane lanes[Lanes];
        std::uint64_t limit[Lanes];
        unsigned char* olimit[Lanes];
        lanes[0] = m_verified;
        limit[0] = base + segment;
        olimit[0] = m_oend - Merge_Margin;
        for (std::size_t j = 1; j < Lanes; ++j) {
            limit[j] = base + (j + 1) * segment;
            olimit[j] = scratch(j - 1) + m_scratchBytes - Merge_Margin;
            lanes[j] = {(base + j * segment) * 8, scratch(j - 1)};
        }

        // Side by side while every lane has room, then three at a time while three have, then
        // each lane on its own to its end.
        for (;;) {
            std::uint64_t rounds = UINT64_MAX;
            for (std::size_t j = 0; j < Lanes; ++j)
                rounds = std::min(rounds, roundsLeft(lanes[j], limit[j], olimit[j]));
            if (rounds < 8)
                break;
            const int slow = runLanes<Lanes>(lanes, m_data, m_tree, m_mask, rounds);
            if (slow >= 0 && !laneSlow(lanes[slow], slow == 0))
                limit[slow] = 0;
        }
        for (;;) {
            constexpr std::size_t Group = 3;
            std::size_t at[Group];
            std::size_t n = 0;
            std::uint64_t rounds = UINT64_MAX;
            for (std::size_t j = 0; j < Lanes && n < Group; ++j) {
                if (const std::uint64_t r = roundsLeft(lanes[j], limit[j], olimit[j]); r > 0) {
                    at[n++] = j;
                    rounds = std::min(rounds, r);
                }
            }
            if (n == 0)
                break;
            if (n < Group || rounds < 8) {
                const std::size_t j = at[0];
                if (runLanes<1>(&lanes[j], m_data, m_tree, m_mask,
                                roundsLeft(lanes[j], limit[j], olimit[j])) >= 0 &&
                    !laneSlow(lanes[j], j == 0))
                    limit[j] = 0;
                continue;
            }
            Lane group[Group];
            for (std::size_t k = 0; k < Group; ++k)
                group[k] = lanes[at[k]];
            const int slow = runLanes<Group>(group, m_data, m_tree, m_mask, rounds);
            for (std::size_t k = 0; k < Group; ++k)
                lanes[at[k]] = group[k];
            if (slow >= 0 && !laneSlow(lanes[at[slow]], at[slow] == 0))
                limit[at[slow]] = 0;
        }

        m_verified = lanes[0];
        for (std::size_t j = 1; j < Lanes; ++j) {
            const std::uint64_t start = (base + j * segment) * 8;
            // The verified lane first decodes on its own up to the speculative lane's start.
            sequential(start - 64, m_oend - Merge_Margin);
            const std::ptrdiff_t k = meet(start, lanes[j].pos);
            if (k < 0)
                continue;
            const unsigned char* const from = scratch(j - 1) + k;
            const std::ptrdiff_t n = lanes[j].o - from;
            if (n > m_oend - m_verified.o - Merge_Margin)
                break;
            // What the verified lane decoded itself, then the copy: each read once for the XOR.
            m_x ^= xorBytes(m_xored, std::size_t(m_verified.o - m_xored));
            m_x ^= copyXor(m_verified.o, from, std::size_t(n), m_streaming);
            m_verified.o += n;
            m_xored = m_verified.o;
            m_verified.pos = lanes[j].pos;
        }
    }

    // The code the lane's lookup could not take. A speculative lane that meets a code that does
    // not exist just stops; the verified lane will report it if it gets there.
    bool laneSlow(Lane& lane, bool verified)
    {
        const int v = m_tree.walk(m_data, m_size, lane.pos);
        if (v < 0) {
            if (verified)
                v == -1 ? badCode() : truncated();
            return false;
        }
        *lane.o++ = static_cast<unsigned char>(v);
        return true;
    }

    unsigned char verifiedSlow()
    {
        const int v = m_tree.walk(m_data, m_size, m_verified.pos);
        if (v == -1)
            badCode();
        if (v < 0)
            truncated();
        return static_cast<unsigned char>(v);
    }

    // The verified lane, fast, until it is near `untilBit` or the output limit.
    void sequential(std::uint64_t untilBit, unsigned char* olimit)
    {
        // Every round reads 8 bytes; a slow code may take 32 more.
        const std::uint64_t limit = std::min(untilBit >> 3, m_size >= 48 ? m_size - 48 : 0);
        for (;;) {
            const std::uint64_t rounds = roundsLeft(m_verified, limit, olimit);
            if (rounds == 0)
                break;
            if (runLanes<1>(&m_verified, m_data, m_tree, m_mask, rounds) >= 0) {
                if (m_verified.o >= olimit)
                    break;
                laneSlow(m_verified, true);
            }
        }
    }

    // The verified lane and the speculative lane's start walked again, one code at a time, each
    // stepping while it is behind the other, until both stand on one code boundary: the bytes the
    // speculative lane gave before it (where its output starts to count), or -1. `end` is where
    // the speculative lane stopped.
    std::ptrdiff_t meet(std::uint64_t start, std::uint64_t end)
    {
        Lane& v = m_verified;
        std::uint64_t s = start;
        std::ptrdiff_t made = 0;
        for (;;) {
            if (s == v.pos)
                return made;
            if (s < v.pos) {
                if (s >= end || made == Meet_Codes)
                    return -1;
                const unsigned e = m_tree.single[(load64(m_data + (s >> 3)) >> (s & 7)) & m_mask];
                if (e != 0)
                    s += e >> 8;
                else if (m_tree.walk(m_data, m_size, s) < 0)
                    return -1;
                ++made;
                continue;
            }
            if (m_oend - v.o <= Merge_Margin)
                return -1;
            const unsigned e =
                m_tree.single[(load64(m_data + (v.pos >> 3)) >> (v.pos & 7)) & m_mask];
            if (e != 0) {
                *v.o++ = static_cast<unsigned char>(e);
                v.pos += e >> 8;
            } else {
                *v.o++ = verifiedSlow();
            }
        }
    }

    const CodeTree& m_tree;
    const unsigned char* m_data;
    std::uint64_t m_size;
    std::uint64_t m_total;
    std::uint64_t m_mask;
    bool m_bytewise;
    unsigned char* m_out = nullptr;
    unsigned char* m_oend = nullptr;
    Lane m_verified{0, nullptr};
    std::unique_ptr<unsigned char[]> m_scratch;
    std::ptrdiff_t m_scratchBytes = 0;
    // The XOR of the output before m_xored (spread over eight byte lanes).
    std::uint64_t m_x = 0;
    unsigned char* m_xored = nullptr;
    // The speculative lanes' output is copied around the caches into an output too large to stay
    // in them: its lines are then not read in before they are written.
    static constexpr std::ptrdiff_t Streaming_Output = std::ptrdiff_t(32) << 20;
    bool m_streaming = false;
};

} // namespace

QByteArray HuffmanDecoder::decode(const unsigned char* data, std::uint64_t length,
                                  HuffmanProgress& progress)
{
    HuffmanMemoryOutput out;
    decode(HuffmanInput{data, length, {}}, out, progress);
    return out.take();
}

void HuffmanDecoder::decode(const HuffmanInput& input, HuffmanOutput& out,
                            HuffmanProgress& progress)
{
    using namespace HuffmanBlock;
    const unsigned char* const data = input.data;
    const std::uint64_t length = input.length;
    const Kind kind = HuffmanBlock::kind(data, length);
    if (kind == Kind::Stored) {
        out.expect(length - Signature_Size);
        constexpr std::uint64_t Piece = 4 << 20;
        for (std::uint64_t at = Signature_Size; at < length; at += Piece) {
            const std::uint64_t n = std::min(Piece, length - at);
            out.put(data + at, std::size_t(n));
            input.pass(at + n);
        }
        return;
    }
    if (kind == Kind::Unknown)
        notIdentified();
    if (length < Count_At)
        truncated();
    const unsigned char checksum = data[Checksum_At];
    const std::uint32_t outLength = HuffmanBlock::length(data);
    if (outLength == 0) {
        // The encoder stores an empty input, so only a signed block may claim to hold nothing:
        // without a signature this is no block at all (a file of zeros, say).
        if (kind == Kind::Unsigned)
            notIdentified();
        if (checksum != 0)
            badChecksum();
        out.expect(0);
        return;
    }
    if (length < Header_Size)
        truncated();
    const unsigned count = HuffmanBlock::count(data);
    if (Pairs_At + 2 * std::uint64_t(count) > length)
        truncated();
    unsigned codeLength[256] = {};
    for (unsigned k = 0; k < count; ++k)
        codeLength[data[Pairs_At + 2 * k]] = data[Pairs_At + 1 + 2 * k];

    const std::uint64_t codeStart = Pairs_At + 2 * std::uint64_t(count);
    std::uint64_t codeBits = 0;
    for (unsigned v = 0; v < 256; ++v)
        codeBits += codeLength[v];
    const std::uint64_t dataStart = codeStart + (codeBits + 7) / 8;
    if (dataStart > length)
        truncated();

    auto tree = std::make_unique<CodeTree>();
    tree->nodes.reserve(512);
    tree->nodes.emplace_back();
    std::uint64_t at = 0;
    for (unsigned v = 0; v < 256; ++v) {
        if (codeLength[v] == 0)
            continue;
        tree->add(int(v), data + codeStart, at, codeLength[v]);
        at += codeLength[v];
    }
    const std::uint64_t dataBytes = length - dataStart;
    tree->buildTable(tableBits(dataBytes));
    // Every code takes at least minDepth bits: refuse before allocating what the bits cannot hold.
    if (outLength > dataBytes * 8 / tree->minDepth)
        truncated();

    out.expect(outLength);
    Decoding decoding(*tree, data + dataStart, dataBytes, outLength);
    // Percentages at block positions (counted from 1) of the data bytes the walk has reached.
    std::uint64_t nextMark = (dataStart + 1 + Progress_Step - 1) / Progress_Step * Progress_Step;
    const auto reached = [&](std::uint64_t bitpos) {
        const std::uint64_t visited = dataStart + (bitpos + 7) / 8;
        if (visited >= nextMark) {
            progress.multiples(nextMark, visited, Progress_Step, length, 89, 0);
            nextMark = visited / Progress_Step * Progress_Step + Progress_Step;
        }
        input.pass(dataStart + bitpos / 8);
    };
    std::uint64_t x = 0;
    for (std::uint64_t done = 0; done < outLength;) {
        const std::span<unsigned char> room = out.room();
        const std::uint64_t n = std::min<std::uint64_t>(room.size(), outLength - done);
        x ^= decoding.run(room.data(), room.data() + n, reached);
        out.wrote(std::size_t(n));
        done += n;
    }

    // The checksum was taken while decoding; its percentages are raised here, in their order.
    progress.multiples(Progress_Step, outLength, Progress_Step, outLength, 11, 89);
    std::uint64_t folded = x ^ (x >> 32);
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    if (static_cast<unsigned char>(folded) != checksum)
        badChecksum();
    progress.finish();
}
