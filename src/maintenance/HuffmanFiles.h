#pragma once

#include "maintenance/HuffmanError.h"
#include "maintenance/HuffmanOutput.h"

#include <QFile>
#include <QSaveFile>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Lets the pages of a mapping that a pass has left behind go from this process's memory, a few
// MiB at a time (they stay in the system's cache); a new pass starts again from the beginning.
// With keepFirstPass, what the first pass read stays for the second, which lets it go.
class LetGoBehind {
public:
    LetGoBehind(unsigned char* map, std::uint64_t length, bool keepFirstPass = false)
        : m_map(map), m_length(length), m_keeping(keepFirstPass)
    {
    }
    void operator()(std::uint64_t position);

private:
    unsigned char* m_map;
    std::uint64_t m_length;
    std::uint64_t m_released = 0;
    std::uint64_t m_last = 0;
    bool m_keeping;
};

// The file an output replaced, held open so its blocks are not freed yet: a file system that
// discards what is freed takes ~20 ms for 80 MiB. Freed when this is destroyed, or by
// freeElsewhere().
class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    void hold(int fd);
    // Hands the last reference to a short-lived process of its own (not this one's child), so
    // that neither this process nor its exit waits for the blocks to be freed. Closes it here
    // when no process can be started.
    void freeElsewhere();

private:
    int m_fd = -1;
};

// How a file-level encode or decode may spend memory and leave work behind.
struct HuffmanFileOptions {
    // An input of at most this many bytes keeps the pages the encoder's counting pass read for
    // its coding pass instead of mapping them in again (memory grows with the input up to this).
    // 0: every pass lets go behind it, in constant memory.
    std::uint64_t keptBetweenPasses = 0;
    // Takes the file the output replaced, still open, instead of having its blocks freed before
    // the call returns.
    ReplacedFile* replaced = nullptr;
};

// The codec's files: the input mapped (no copy, and what a pass has left behind is let go, so a
// large file does not stay in the process's memory), the output written in large blocks as it
// is made. Errors are HuffmanError with the given source.
class MappedInput {
public:
    // Refuses a file larger than limit with tooLargeText; a missing file is "Source file does not
    // exist". keptBetweenPasses as in HuffmanFileOptions.
    MappedInput(const QString& path, const QString& source, qint64 limit,
                const QString& tooLargeText, std::uint64_t keptBetweenPasses = 0);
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

    // Replaces the target with what was written, durably: the file flushed before it replaces the
    // target, the folder flushed after. A replaced file goes to replaced when given.
    void commit(ReplacedFile* replaced = nullptr);

private:
    // Writes every byte: 0, or the errno of the write that failed (-1 when it gave none).
    int write(const unsigned char* bytes, std::size_t n);
    // Waits for the write under way; throws its error.
    void settle();
    void writerLoop();
    [[noreturn]] void fail(int err);

    static constexpr std::size_t Buffer_Size = 1 << 20;
    QSaveFile m_file;
    QString m_source;
    // Where the target's name is (a link of the user's has the file it points to replaced).
    QString m_folder;
    std::unique_ptr<unsigned char[]> m_buffer[2];
    int m_filling = 0;
    // One thread writes for the whole file: the buffer handed to it, and its answer.
    std::thread m_writer;
    std::mutex m_lock;
    std::condition_variable m_changed;
    const unsigned char* m_handed = nullptr;
    std::size_t m_handedSize = 0;
    int m_answer = 0;
    bool m_closing = false;
    bool m_open = false;
    WriteBehind m_behind;
};

// The error of a failed file call, errno read right after it.
HuffmanError huffmanFileError(const QString& source, bool writing, const QFileDevice& file,
                              int err);
