/*
 * Pins the results that would leave the 64-bit or 32-bit range to its nearest end, beside ordinary
 * values that must pass unchanged.
 */
#include "base/saturating.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

}  // namespace

TEST(Saturating, StopsAtTheEndsOfTheRange) {
    EXPECT_EQ(saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(saturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(saturatingAdd(40, 2), 42);
    EXPECT_EQ(saturatingSubtract(kMax, -1), kMax);
    EXPECT_EQ(saturatingSubtract(kMin, 1), kMin);
    // The exact result is 2^63, one more than kMax.
    EXPECT_EQ(saturatingSubtract(0, kMin), kMax);
    // 3 * 2^62 lies above 2^63 - 1.
    EXPECT_EQ(saturatingMultiply(std::int64_t{1} << 62, 3), kMax);
    EXPECT_EQ(saturatingMultiply(std::int64_t{1} << 62, -3), kMin);
    EXPECT_EQ(saturatingMultiply(kMin, -1), kMax);
    EXPECT_EQ(saturatingMultiply(-6, 7), -42);
    EXPECT_EQ(saturateToInt32(kMax), 2147483647);
    EXPECT_EQ(saturateToInt32(kMin), -2147483647 - 1);
    EXPECT_EQ(saturateToInt32(-5), -5);
}
