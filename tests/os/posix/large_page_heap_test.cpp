#include "os/large_page_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)

struct Freer {
    void operator()(void* block) const { std::free(block); }
};

// Whether a fresh block of `bytes` got a mapping of its own rather than a stretch of the heap.
bool getsItsOwnMapping(std::size_t bytes) {
    const std::size_t before = mallinfo2().hblkhd;
    const std::unique_ptr<void, Freer> block(std::malloc(bytes));
    return mallinfo2().hblkhd > before;
}

constexpr std::size_t kBlock = std::size_t{8} << 20;

// Each case runs in a fresh process of its own: the tuning lasts for the rest of the process, and
// the C library's self-adjusting threshold must not have been raised by blocks freed before.
TEST(LargePageHeapDeathTest, LargeBlocksComeFromTheHeapForTheRestOfTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(getsItsOwnMapping(kBlock) ? 0 : 1), ::testing::ExitedWithCode(0), "")
        << "without the tuning a block this large gets a mapping of its own";
    EXPECT_EXIT(
        {
            os::useLargePageHeap();
            std::exit(getsItsOwnMapping(kBlock) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
