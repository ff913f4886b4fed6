#pragma once

#include <cstdint>
#include <cstring>

// The block layout of the users' backup files, little-endian throughout. A stored block is its
// signature and the input unchanged; a compressed block has the header below, then the pairs
// (byte value, code length) in ascending byte order, the code bits and the data bits.
namespace HuffmanBlock {

constexpr std::size_t Signature_Size = 4;
constexpr unsigned char Stored_Signature[Signature_Size] = {72, 69, 48, 13};     // "HE0\r"
constexpr unsigned char Compressed_Signature[Signature_Size] = {72, 69, 51, 13}; // "HE3\r"
// The signature byte that tells the kinds apart; the others are the same in both.
constexpr std::size_t Kind_Byte = 2;

constexpr std::size_t Checksum_At = 4; // 1 byte: XOR of the uncompressed bytes
constexpr std::size_t Length_At = 5;   // 4 bytes: uncompressed length
constexpr std::size_t Count_At = 9;    // 2 bytes: N, the byte values that occur
constexpr std::size_t Pairs_At = 11;   // 2 * N bytes
constexpr std::size_t Header_Size = Pairs_At;

// The largest input a block can describe (the length field is 32 bits).
constexpr std::uint64_t Largest_Input = 0xFFFFFFFFull;
// The largest block the encoder writes: a compressed one is stored when it would be larger than
// its input, so only the header, 256 pairs and 256 codes of up to 255 bits come on top.
constexpr std::uint64_t Largest_Block = Largest_Input + Header_Size + 2 * 256 + 256 * 255 / 8;

enum class Kind {
    Stored,
    Compressed,
    Unknown,  // "HE", CR and another kind byte
    Unsigned, // no signature: read as a compressed block
};

inline Kind kind(const unsigned char* block, std::uint64_t size)
{
    if (size < Signature_Size || block[0] != Stored_Signature[0] ||
        block[1] != Stored_Signature[1] || block[3] != Stored_Signature[3])
        return Kind::Unsigned;
    if (block[Kind_Byte] == Stored_Signature[Kind_Byte])
        return Kind::Stored;
    if (block[Kind_Byte] == Compressed_Signature[Kind_Byte])
        return Kind::Compressed;
    return Kind::Unknown;
}

inline std::uint32_t length(const unsigned char* block)
{
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k)
        n |= std::uint32_t(block[Length_At + k]) << (8 * k);
    return n;
}

inline unsigned count(const unsigned char* block)
{
    return block[Count_At] | (unsigned(block[Count_At + 1]) << 8);
}

inline void writeHeader(unsigned char* block, unsigned char checksum, std::uint32_t length,
                        unsigned count)
{
    std::memcpy(block, Compressed_Signature, Signature_Size);
    block[Checksum_At] = checksum;
    for (int k = 0; k < 4; ++k)
        block[Length_At + k] = static_cast<unsigned char>(length >> (8 * k));
    block[Count_At] = static_cast<unsigned char>(count);
    block[Count_At + 1] = static_cast<unsigned char>(count >> 8);
}

} // namespace HuffmanBlock
