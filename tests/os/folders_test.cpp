/*
 * Checks how private folders are made and how the running program finds its own path.
 */
#include "os/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "os/utf8_path.h"
#include "support/working_folder.h"

TEST(Folders, APrivateFolderIsANewFolderNamedAfterThePrefix) {
    ScopedWorkingFolder folder;
    std::error_code error;
    // The same parent and prefix are used twice, so the name must get a part that differs between
    // calls.
    const std::filesystem::path first = os::createPrivateFolder(folder.path(), "lampwright-db-", error);
    const std::filesystem::path second = os::createPrivateFolder(folder.path(), "lampwright-db-", error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_NE(first, second);
    for (const std::filesystem::path& created : {first, second}) {
        SCOPED_TRACE(os::utf8FromPath(created));
        EXPECT_EQ(created.parent_path(), folder.path());
        EXPECT_TRUE(os::utf8FromPath(created.filename()).starts_with("lampwright-db-"));
        EXPECT_TRUE(std::filesystem::is_directory(created));
    }
}

TEST(Folders, APrivateFolderInAMissingFolderFails) {
    ScopedWorkingFolder folder;
    std::error_code error;
    // Failure is an empty path together with the reason in the error code; the missing parent is
    // not created.
    EXPECT_EQ(os::createPrivateFolder(folder.path() / "missing", "lampwright-db-", error), "");
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(Folders, TheExecutableIsTheRunningTestProgram) {
    const std::filesystem::path executable = os::executablePath();
    EXPECT_TRUE(executable.is_absolute());
    // The stem leaves out an extension such as .exe, so one name fits each platform.
    EXPECT_EQ(executable.stem(), "core_tests");
}
