/*
 * Gathers the output in one array sized by expect(), with m_size as the write position.
 */
#include "maintenance/HuffmanOutput.h"

#include "maintenance/LargeArray.h"

#include <cstring>

void HuffmanMemoryOutput::expect(std::uint64_t total)
{
    m_bytes = largeArray(qsizetype(total) + Slack);
    m_size = 0;
}

std::span<unsigned char> HuffmanMemoryOutput::room()
{
    return {reinterpret_cast<unsigned char*>(m_bytes.data()) + m_size,
            std::size_t(m_bytes.size() - m_size)};
}

void HuffmanMemoryOutput::put(const unsigned char* bytes, std::size_t n)
{
    // An empty input may have null bytes, which memcpy must not get.
    if (n > 0)
        std::memcpy(m_bytes.data() + m_size, bytes, n);
    m_size += qsizetype(n);
}

QByteArray HuffmanMemoryOutput::take()
{
    // Drops the unwritten tail, slack included.
    m_bytes.resize(m_size);
    m_size = 0;
    return std::move(m_bytes);
}
