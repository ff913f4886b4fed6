/*
 * Allocates a byte array without clearing it and, on Linux, advises huge pages for arrays of 8 MiB
 * or more.
 */
#include "maintenance/LargeArray.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

QByteArray largeArray(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    if (size >= qsizetype(4 * Huge)) {
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        // Rounded inward to 2 MiB boundaries: 8 MiB starting at 3 MiB gives the range from 4 to 10
        // MiB.
        const std::uintptr_t first = (begin + Huge - 1) & ~(Huge - 1);
        const std::uintptr_t last = (begin + std::uintptr_t(size)) & ~(Huge - 1);
        if (last > first)
            (void)madvise(reinterpret_cast<void*>(first), last - first,
                          MADV_HUGEPAGE); // advice only
    }
#endif
    return bytes;
}
