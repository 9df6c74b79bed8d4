/*
 * Checks that Expected holds either a value or a Failure, tests true only for the value, and also
 * works with move-only and void types.
 */
#include "base/expected.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Expected, HoldsEitherTheValueOrTheFailure) {
    Expected<std::unique_ptr<int>> value(std::make_unique<int>(7));
    ASSERT_TRUE(value);
    EXPECT_EQ(**value, 7);
    // A unique_ptr cannot be copied, so the value has to be moved out.
    const std::unique_ptr<int> taken = std::move(value).value();
    EXPECT_EQ(*taken, 7);

    Expected<int> failed(Failure{std::make_error_code(std::errc::io_error), "unreadable"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().status, std::errc::io_error);
    EXPECT_EQ(failed.failure().detail, "unreadable");

    EXPECT_TRUE(Expected<void>{});
    const Expected<void> stopped(Failure{std::make_error_code(std::errc::no_such_file_or_directory), "gone"});
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.failure().detail, "gone");
}
