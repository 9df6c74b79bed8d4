#include "pipeline/large_page_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)

// Bytes in blocks glibc mapped on their own rather than took from the heap.
std::size_t mappedBlockBytes() { return mallinfo2().hblkhd; }

struct Freer {
    void operator()(void* block) const { std::free(block); }
};

// Whether a fresh block of `bytes` got a mapping of its own.
bool getsItsOwnMapping(std::size_t bytes) {
    const std::size_t before = mappedBlockBytes();
    const std::unique_ptr<void, Freer> block(std::malloc(bytes));
    return mappedBlockBytes() > before;
}

TEST(LargePageHeap, BlocksComeFromTheHeapWhileItLivesAndTheHeapShrinksAfterwards) {
    constexpr std::size_t kBlock = std::size_t{8} << 20;
    {
        const LargePageHeap heap;
        EXPECT_FALSE(getsItsOwnMapping(kBlock));
    }
    EXPECT_TRUE(getsItsOwnMapping(kBlock));
    // The reserve is given back: the heap keeps no stretch of that size free.
    EXPECT_LT(mallinfo2().fordblks, std::size_t{64} << 20);
}

#endif

}  // namespace
