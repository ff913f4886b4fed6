#include "maintenance/HuffmanFiles.h"

#include "data/FileError.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

HuffmanError huffmanFileError(const QString& source, bool writing, const QFileDevice& file, int err)
{
    // ENOMEDIUM is what a missing removable disk gives. The system's description is the
    // program's own, naming the file.
    if (err == 0)
        return HuffmanError(qint32(file.error()), source, file.errorString());
    return HuffmanError(err, source,
                        FileError::texto(writing ? FileError::Acao::Gravar : FileError::Acao::Ler,
                                         file.fileName(), err),
                        err == ENOMEDIUM);
}

MappedInput::MappedInput(const QString& path, const QString& source, qint64 limit,
                         const QString& tooLargeText, std::uint64_t keptBetweenPasses)
    : m_file(path)
{
    if (!QFileInfo(path).isFile()) {
        // A file in a folder the user may not enter is there all the same.
        errno = 0;
        if (::access(QFile::encodeName(path).constData(), F_OK) != 0 && errno == EACCES)
            throw huffmanFileError(source, false, m_file, EACCES);
        throw HuffmanError::codec(source, QStringLiteral("Source file does not exist"));
    }
    errno = 0;
    if (!m_file.open(QIODevice::ReadOnly))
        throw huffmanFileError(source, false, m_file, errno);
    const qint64 size = m_file.size();
    if (size > limit)
        throw HuffmanError::codec(source, tooLargeText);
    if (size > 0) {
        errno = 0;
        m_map = m_file.map(0, size);
        if (m_map == nullptr && errno == ENOMEM)
            throw HuffmanError::codec(source, QStringLiteral("Out of memory"));
        if (m_map == nullptr)
            throw huffmanFileError(source, false, m_file, errno);
        (void)::madvise(m_map, std::size_t(size), MADV_SEQUENTIAL); // advice only
    }
    m_input.data = m_map;
    m_input.length = std::uint64_t(size);
    m_letGo.emplace(m_map, m_input.length, m_input.length <= keptBetweenPasses);
    m_input.passed = [this](std::uint64_t position) { (*m_letGo)(position); };
}

MappedInput::~MappedInput()
{
    if (m_map != nullptr)
        m_file.unmap(m_map);
}

void LetGoBehind::operator()(std::uint64_t position)
{
    constexpr std::uint64_t Step = 2 << 20;
    if (position < m_last) { // a new pass
        m_released = 0;
        m_keeping = false;
    }
    m_last = position;
    if (m_keeping)
        return;
    static const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    const std::uint64_t upTo = position / page * page;
    if (upTo < m_released + Step && position < m_length)
        return;
    if (upTo > m_released)
        (void)::madvise(m_map + m_released, std::size_t(upTo - m_released), MADV_DONTNEED);
    m_released = upTo;
}

ReplacedFile::~ReplacedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ReplacedFile::hold(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

namespace {

// Every descriptor but keep (those of the caller's output and error among them, which a shell
// pipeline waits on).
void closeAllBut(int keep, int alsoKeep)
{
    const int a = std::min(keep, alsoKeep);
    const int b = std::max(keep, alsoKeep);
    if (a > 0)
        (void)::close_range(0, unsigned(a - 1), 0);
    if (b > a + 1)
        (void)::close_range(unsigned(a + 1), unsigned(b - 1), 0);
    (void)::close_range(unsigned(b + 1), ~0U, 0);
}

} // namespace

void ReplacedFile::freeElsewhere()
{
    if (m_fd < 0)
        return;
    // The last reference is the helper's: it closes it once this process has closed its own and
    // the pipe's end (read() sees the end). A helper of a helper, so no process waits on it.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return hold(-1);
    const pid_t middle = ::fork();
    if (middle == 0) {
        // Only calls safe after fork in a program with threads.
        if (::_Fork() == 0) {
            (void)::close(pipeEnds[1]);
            closeAllBut(m_fd, pipeEnds[0]);
            char c;
            ssize_t r;
            do
                r = ::read(pipeEnds[0], &c, 1);
            while (r > 0 || (r < 0 && errno == EINTR));
            ::close(m_fd);
        }
        ::_exit(0);
    }
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    hold(-1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

void WriteBehind::wrote(int fd, std::uint64_t n)
{
    m_written += n;
    if (fd < 0 || m_written - m_started < Step)
        return;
#ifdef __linux__
    // Advice only: the flush at the end still waits for every byte.
    (void)::sync_file_range(fd, off64_t(m_started), off64_t(m_written - m_started),
                            SYNC_FILE_RANGE_WRITE);
#endif
    m_started = m_written;
}

HuffmanFileOutput::HuffmanFileOutput(const QString& path, const QString& source)
    : m_file(path), m_source(source), m_buffer{std::make_unique<unsigned char[]>(Buffer_Size),
                                               std::make_unique<unsigned char[]>(Buffer_Size)}
{
    const QFileInfo target(path);
    m_folder = (target.isSymLink() ? QFileInfo(target.symLinkTarget()) : target).absolutePath();
    const bool existed = QFileInfo::exists(path);
    if (QFileInfo(path).isDir())
        throw huffmanFileError(source, true, m_file, EISDIR);
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        throw huffmanFileError(source, true, m_file, errno);
    m_open = true;
    // A new file holds the whole database: readable by its owner only. A replaced one keeps its
    // permissions.
    if (!existed)
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

HuffmanFileOutput::~HuffmanFileOutput()
{
    if (m_writer.joinable()) {
        {
            const std::lock_guard lock(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        m_writer.join();
    }
    if (m_open)
        m_file.cancelWriting();
}

int HuffmanFileOutput::write(const unsigned char* bytes, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        errno = 0;
        const qint64 w =
            m_file.write(reinterpret_cast<const char*>(bytes) + done, qint64(n - done));
        if (w <= 0)
            return errno != 0 ? errno : -1;
        done += std::size_t(w);
    }
    m_behind.wrote(int(m_file.handle()), n);
    return 0;
}

void HuffmanFileOutput::fail(int err)
{
    m_file.cancelWriting();
    m_open = false;
    throw huffmanFileError(m_source, true, m_file, err < 0 ? 0 : err);
}

void HuffmanFileOutput::settle()
{
    int err = 0;
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_handed == nullptr; });
        err = std::exchange(m_answer, 0);
    }
    if (err != 0)
        fail(err);
}

void HuffmanFileOutput::wrote(std::size_t n)
{
    const unsigned char* const bytes = m_buffer[m_filling].get();
    if (seen && n > 0)
        seen(bytes, n);
    settle();
    if (n == 0)
        return;
    if (!m_writer.joinable()) {
        try {
            m_writer = std::thread([this] { writerLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had: written here.
            if (const int err = write(bytes, n); err != 0)
                fail(err);
            m_filling ^= 1;
            return;
        }
    }
    {
        const std::lock_guard lock(m_lock);
        m_handed = bytes;
        m_handedSize = n;
    }
    m_changed.notify_all();
    m_filling ^= 1;
}

void HuffmanFileOutput::writerLoop()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_handed != nullptr || m_closing; });
        if (m_handed == nullptr)
            return;
        lock.unlock();
        const int err = write(m_handed, m_handedSize);
        lock.lock();
        m_answer = err;
        m_handed = nullptr;
        m_changed.notify_all();
    }
}

void HuffmanFileOutput::put(const unsigned char* bytes, std::size_t n)
{
    if (seen && n > 0)
        seen(bytes, n);
    settle();
    if (const int err = write(bytes, n); err != 0)
        fail(err);
}

void HuffmanFileOutput::commit(ReplacedFile* replaced)
{
    settle();
    // Held from before the rename, so the rename does not free its blocks (none if it was not
    // there).
    const int old = replaced != nullptr ? ::open(QFile::encodeName(m_file.fileName()).constData(),
                                                 O_PATH | O_CLOEXEC)
                                        : -1;
    errno = 0;
    m_open = false;
    if (!m_file.commit()) {
        const int err = errno;
        if (old >= 0)
            ::close(old);
        throw huffmanFileError(m_source, true, m_file, err);
    }
    if (old >= 0)
        replaced->hold(old);
    // The new name made durable too; a folder that cannot be opened for this is left to the
    // system (the file itself is flushed).
    const int folder =
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        errno = 0;
        const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
        const int err = errno;
        ::close(folder);
        if (!synced)
            throw huffmanFileError(m_source, true, m_file, err);
    }
}
