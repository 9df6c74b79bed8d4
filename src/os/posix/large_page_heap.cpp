#include "os/large_page_heap.h"

// The standard headers first: they are what tells whether the C library is glibc.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__GLIBC__)

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Address space only: pages of it the run never touches take no memory.
constexpr std::size_t kHeapReserve = std::size_t{192} << 20;
// glibc's largest threshold: every smaller block comes from the heap, not a mapping of its own.
constexpr int kLargestHeapBlock = 32 << 20;
constexpr std::size_t kReserveStep = std::size_t{16} << 20;
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

// Grows the heap by about kHeapReserve and leaves it free but kept: blocks are allocated and
// freed while trimming is off.
void reserveHeap() {
    void* blocks[kHeapReserve / kReserveStep] = {};
    for (void*& block : blocks) block = std::malloc(kReserveStep);
    for (void* block : blocks) std::free(block);
}

}  // namespace

void os::useLargePageHeap() {
    if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0 ||
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max()) == 0)
        return;
    // Threads that read parts of a table side by side allocate from this heap too, rather than
    // from arenas of their own in small pages that keep what they freed.
    mallopt(M_ARENA_MAX, 1);
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    reserveHeap();
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = end & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

#else

void os::useLargePageHeap() {}

#endif
