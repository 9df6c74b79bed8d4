#include "os/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "support/working_folder.h"

TEST(Folders, APrivateFolderIsNewAndOnlyTheUsersOwn) {
    ScopedWorkingFolder folder;
    std::error_code error;
    const std::filesystem::path first = os::createPrivateFolder(folder.path(), "lampwright-db-", error);
    const std::filesystem::path second = os::createPrivateFolder(folder.path(), "lampwright-db-", error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_NE(first, second);
    for (const std::filesystem::path& created : {first, second}) {
        SCOPED_TRACE(created.string());
        EXPECT_EQ(created.parent_path(), folder.path());
        EXPECT_TRUE(created.filename().string().starts_with("lampwright-db-"));
        const std::filesystem::file_status status = std::filesystem::status(created);
        EXPECT_TRUE(std::filesystem::is_directory(status));
        EXPECT_EQ(status.permissions(), std::filesystem::perms::owner_all);
    }
}

TEST(Folders, APrivateFolderInAMissingFolderFails) {
    ScopedWorkingFolder folder;
    std::error_code error;
    EXPECT_EQ(os::createPrivateFolder(folder.path() / "missing", "lampwright-db-", error), "");
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(Folders, TheExecutableIsTheRunningTestProgram) {
    const std::filesystem::path executable = os::executablePath();
    EXPECT_TRUE(executable.is_absolute());
    EXPECT_EQ(executable.filename(), "core_tests");
}
