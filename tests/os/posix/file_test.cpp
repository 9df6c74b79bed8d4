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

// The program's own files are written only through their own names: a link planted there, or a
// FIFO or device, is refused at once and left as it stands.
TEST(PosixFile, RewritingRefusesLinksFifosAndDevicesAndLeavesThemAlone) {
    ScopedWorkingFolder folder;
    writeFileBytes("players-file", "theirs");
    std::filesystem::create_symlink("players-file", "link");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const struct {
        const char* path;
        std::errc refusal;
    } cases[] = {{"link", std::errc::too_many_symbolic_link_levels},
                 {"fifo", std::errc::invalid_argument},
                 {"/dev/null", std::errc::invalid_argument}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::error_code error;
        EXPECT_FALSE(os::File::openForRewriting(c.path, error).isOpen());
        EXPECT_EQ(error, c.refusal);
    }
    EXPECT_EQ(readFileBytes("players-file"), "theirs");
    EXPECT_TRUE(std::filesystem::is_symlink("link"));
    EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
}

TEST(PosixFile, AFullDiskAsTheSystemSaysItIsOutOfSpace) {
    EXPECT_TRUE(os::isOutOfSpace({ENOSPC, std::system_category()}));
    EXPECT_TRUE(os::isOutOfSpace({EDQUOT, std::system_category()}));
    EXPECT_FALSE(os::isOutOfSpace({EACCES, std::system_category()}));
}
