#pragma once

#include "maintenance/HuffmanError.h"
#include "maintenance/HuffmanOutput.h"

#include <QFile>
#include <QSaveFile>
#include <future>
#include <memory>
#include <optional>

// Lets the pages of a mapping that a pass has left behind go from this process's memory, a few
// MiB at a time (they stay in the system's cache); a new pass starts again from the beginning.
class LetGoBehind {
public:
    LetGoBehind(unsigned char* map, std::uint64_t length) : m_map(map), m_length(length) {}
    void operator()(std::uint64_t position);

private:
    unsigned char* m_map;
    std::uint64_t m_length;
    std::uint64_t m_released = 0;
};

// The codec's files: the input mapped (no copy, and what a pass has left behind is let go, so a
// large file does not stay in the process's memory), the output written in large blocks as it
// is made. Errors are HuffmanError with the given source.
class MappedInput {
public:
    // Refuses a file larger than limit with tooLargeText; a missing file is "Source file does not
    // exist".
    MappedInput(const QString& path, const QString& source, qint64 limit,
                const QString& tooLargeText);
    ~MappedInput();
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;

    // The whole file; its `passed` lets the pages behind a pass go.
    const HuffmanInput& input() const { return m_input; }

private:
    QFile m_file;
    unsigned char* m_map = nullptr;
    HuffmanInput m_input;
    std::optional<LetGoBehind> m_letGo;
};

// Starts the disk writes of what a file was given, some MiB at a time as it grows, so that the
// flush before its rename finds little left to wait for (on Linux; elsewhere it does nothing).
class WriteBehind {
public:
    void wrote(int fd, std::uint64_t n);

private:
    static constexpr std::uint64_t Step = 8 << 20;
    std::uint64_t m_written = 0;
    std::uint64_t m_started = 0;
};

// A file replaced whole or not at all: written beside the target and renamed over it by commit().
// The output made in one buffer is written by another thread while the next buffer fills, so the
// codec does not wait for the system's copy into its cache.
class HuffmanFileOutput final : public HuffmanOutput {
public:
    HuffmanFileOutput(const QString& path, const QString& source);
    ~HuffmanFileOutput() override;

    void expect(std::uint64_t) override {}
    std::span<unsigned char> room() override { return {m_buffer[m_filling].get(), Buffer_Size}; }
    void wrote(std::size_t n) override;
    void put(const unsigned char* bytes, std::size_t n) override;
    // Also shown every byte written, in order (a digest taken on the way).
    std::function<void(const unsigned char*, std::size_t)> seen;

    void commit();

private:
    // Writes every byte: 0, or the errno of the write that failed (-1 when it gave none).
    int write(const unsigned char* bytes, std::size_t n);
    // Waits for the write under way; throws its error.
    void settle();
    [[noreturn]] void fail(int err);

    static constexpr std::size_t Buffer_Size = 1 << 20;
    QSaveFile m_file;
    QString m_source;
    std::unique_ptr<unsigned char[]> m_buffer[2];
    int m_filling = 0;
    std::future<int> m_writing;
    bool m_open = false;
    WriteBehind m_behind;
};

// The error of a failed file call, errno read right after it.
HuffmanError huffmanFileError(const QString& source, bool writing, const QFileDevice& file,
                              int err);
