#include "os/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include <sys/stat.h>

#include "support/working_folder.h"

// Whatever stands at a path is opened without waiting on it (a FIFO without a writer would hold a
// plain open forever), and the open file says that it is not a regular one.
TEST(PosixFile, WhatIsNotARegularFileOpensAtOnceAndSaysSo) {
    ScopedWorkingFolder folder;
    const struct {
        const char* name;
        const char* path;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO without a writer", "fifo", [] { ASSERT_EQ(::mkfifo("fifo", 0600), 0); }},
        {"a folder", "folder", [] { std::filesystem::create_directory("folder"); }},
        {"a device", "/dev/null", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const os::File file = os::File::openForReading(c.path);
        ASSERT_TRUE(file.isOpen());
        std::error_code error;
        const std::optional<os::OpenFileStatus> status = file.status(error);
        ASSERT_TRUE(status);
        EXPECT_FALSE(status->regular);
    }
}

TEST(PosixFile, AFullDiskAsTheSystemSaysItIsOutOfSpace) {
    EXPECT_TRUE(os::isOutOfSpace({ENOSPC, std::system_category()}));
    EXPECT_TRUE(os::isOutOfSpace({EDQUOT, std::system_category()}));
    EXPECT_FALSE(os::isOutOfSpace({EACCES, std::system_category()}));
}
