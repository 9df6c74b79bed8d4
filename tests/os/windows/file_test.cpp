/*
 * Checks two Windows sides of the file layer: opening something other than a regular file, and
 * telling a full disk from another system error.
 */
#include "os/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include <windows.h>

#include "support/working_folder.h"

TEST(WindowsFile, WhatIsNotARegularFileOpensAndSaysSo) {
    ScopedWorkingFolder folder;
    std::filesystem::create_directory("folder");
    // NUL is the null device. Like the folder it must open, and the status, not a failed open,
    // tells that it is no regular file.
    for (const char* path : {"folder", "NUL"}) {
        SCOPED_TRACE(path);
        const os::File file = os::File::openForReading(path);
        ASSERT_TRUE(file.isOpen());
        std::error_code error;
        const std::optional<os::OpenFileStatus> status = file.status(error);
        ASSERT_TRUE(status);
        EXPECT_FALSE(status->regular);
    }
}

TEST(WindowsFile, AFullDiskAsTheSystemSaysItIsOutOfSpace) {
    for (const DWORD code : {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(os::isOutOfSpace({static_cast<int>(code), std::system_category()}));
    }
    EXPECT_FALSE(os::isOutOfSpace({ERROR_ACCESS_DENIED, std::system_category()}));
}
