#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <span>

// The codec's input, whole in memory (an array or a mapped file).
struct HuffmanInput {
    const unsigned char* data = nullptr;
    std::uint64_t length = 0;
    // Told as a pass moves on: the bytes before the position are not read again by this pass (a
    // mapped file lets them go).
    std::function<void(std::uint64_t position)> passed;

    void pass(std::uint64_t position) const
    {
        if (passed)
            passed(position);
    }
};

// Where the codec's output goes as it is made: whole into memory, or in pieces to a file (so a
// file of any size passes through a buffer that stays in the cache).
class HuffmanOutput {
public:
    virtual ~HuffmanOutput() = default;
    // The size of the whole output, once known and before anything is written.
    virtual void expect(std::uint64_t total) = 0;
    // Where the next bytes go: at least Least_Room bytes when bounded(), else the rest of the
    // expected total and a few bytes of slack.
    virtual std::span<unsigned char> room() = 0;
    virtual bool bounded() const { return true; }
    // The first n bytes of the last room() hold output.
    virtual void wrote(std::size_t n) = 0;
    // Output that already lies elsewhere (a stored block's input).
    virtual void put(const unsigned char* bytes, std::size_t n) = 0;

    static constexpr std::size_t Least_Room = 64 << 10;
};

// The output whole in one array, written in place.
class HuffmanMemoryOutput final : public HuffmanOutput {
public:
    void expect(std::uint64_t total) override;
    std::span<unsigned char> room() override;
    bool bounded() const override { return false; }
    void wrote(std::size_t n) override { m_size += qsizetype(n); }
    void put(const unsigned char* bytes, std::size_t n) override;
    // The bytes written (the array is given away).
    QByteArray take();

private:
    // Bit writers store eight bytes at a time, past the last byte they mean.
    static constexpr qsizetype Slack = 8;
    QByteArray m_bytes;
    qsizetype m_size = 0;
};
