// Preloaded into tarvo-admin: the Nth large write into a regular file (N from TARVO_FAIL_WRITE)
// fails with EIO, as a failing disk would; every other write goes through.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long> large{0};

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static const char* const n = std::getenv("TARVO_FAIL_WRITE");
    struct stat st {};
    if (n == nullptr || count < (64 << 10) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        large.fetch_add(1) + 1 != std::atol(n))
        return real(fd, buf, count);
    errno = EIO;
    return -1;
}
