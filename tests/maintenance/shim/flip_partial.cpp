// Preloaded into tarvo-admin: the first write of more than a few bytes into a backup being
// written (a ".partial-" file) reaches the disk with one byte flipped, as a bad disk or
// controller would leave it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> flipped{false};

bool partial(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 && std::string(path, std::size_t(n)).find(".partial-") != std::string::npos;
}

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (count < 64 || flipped.load() || !partial(fd) || flipped.exchange(true))
        return real(fd, buf, count);
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(buf),
                                    static_cast<const unsigned char*>(buf) + count);
    copy[count / 2] ^= 0x5a;
    return real(fd, copy.data(), count);
}
