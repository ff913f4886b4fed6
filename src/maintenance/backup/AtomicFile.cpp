/*
 * Writes a file's new contents under a temporary name in the target's folder and puts them in
 * place with a rename. Data goes through begin(), append() and finish(), or through write() for
 * all of it at once; commit() must come last, since the destructor unlinks whatever temp_ still
 * names. fd_ and temp_ together hold the state: a file made by hard link has temp_ set while fd_
 * stays -1. The static functions delete files and leftovers and flush folders.
 */
#include "maintenance/backup/AtomicFile.h"

#include "data/FileError.h"
#include "maintenance/backup/BackupError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString Origem = QStringLiteral("tarvo_Backup");

// Said in the program's words, naming the file (the system's own text may be in English).
[[noreturn]] void fail(const QString& path, int err, FileError::Acao acao = FileError::Acao::Gravar)
{
    throw BackupError(
        HuffmanError(err, Origem, FileError::texto(acao, path, err), err == ENOMEDIUM));
}

} // namespace

AtomicFile::AtomicFile(QString target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.isEmpty())
        ::unlink(QFile::encodeName(temp_).constData());
}

void AtomicFile::open()
{
    // Beside the target, because rename replaces a file atomically only within one file system.
    QByteArray name = QFile::encodeName(target_) + Sufixo_Temporario + "XXXXXX";
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        fail(target_, errno);
    temp_ = QFile::decodeName(name);
    // Held until the commit: a leftover is told from a file being written by this lock.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // A replaced file keeps its permissions; a new one holds the whole database and is the
    // owner's only (mkstemp's 0600).
    struct stat old {};
    // The mask drops the file type and keeps the permission bits: mode 0100640 becomes 0640.
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
}

void AtomicFile::write(const QByteArray& bytes)
{
    begin();
    append(bytes.constData(), bytes.size());
    finish();
}

void AtomicFile::begin()
{
    open();
}

void AtomicFile::append(const char* p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of zero is reported as a full disk; retrying it could loop forever.
        if (n <= 0)
            fail(target_, n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
        behind_.wrote(fd_, std::uint64_t(n));
    }
}

void AtomicFile::finish()
{
    // Must come before the rename, or a crash could leave the target's name on incomplete data.
    if (::fsync(fd_) != 0)
        fail(target_, errno);
}

void AtomicFile::writeSameAs(const AtomicFile& other)
{
    QByteArray name = QFile::encodeName(target_) + Sufixo_Temporario + "XXXXXX";
    // mkstemp reserves a fresh name; link needs it free, so the empty file gives way at once.
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(name.constData());
        // Both names then share one inode and no data is copied; fd_ stays -1, so commit() goes
        // straight to the rename.
        if (::link(QFile::encodeName(other.temp_).constData(), name.constData()) == 0) {
            temp_ = QFile::decodeName(name);
            return;
        }
    }
    const int from = ::open(QFile::encodeName(other.temp_).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        fail(other.temp_, errno, FileError::Acao::Ler);
    begin();
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(from);
            fail(other.target_, err);
        }
        if (n == 0)
            break;
        append(buffer.data(), n);
    }
    ::close(from);
    finish();
}

void AtomicFile::commit()
{
    if (fd_ >= 0) {
        const int fd = fd_;
        // Cleared before close() so that, if fail() throws, the destructor does not close the
        // descriptor a second time.
        fd_ = -1;
        if (::close(fd) != 0)
            fail(target_, errno);
    }
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
        fail(target_, errno);
    // The temporary name no longer exists; an empty temp_ leaves the destructor nothing to unlink.
    temp_.clear();
    syncFolder(QFileInfo(target_).absolutePath());
}

bool AtomicFile::remove(const QString& path)
{
    // A file that was already missing counts as gone.
    const bool gone = ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
    syncFolder(QFileInfo(path).absolutePath());
    return gone;
}

void AtomicFile::syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool AtomicFile::removeUnlessWritten(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock conflicts between separate opens even inside one process, so a file whose lock from
    // open() is still held is left alone.
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removido = livre && ::unlink(QFile::encodeName(path).constData()) == 0;
    ::close(fd);
    return removido;
}
