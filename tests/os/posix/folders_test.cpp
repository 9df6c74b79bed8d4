/*
 * Checks the permissions of a new private folder.
 */
#include "os/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "support/working_folder.h"

TEST(PosixFolders, APrivateFolderIsOnlyTheUsersOwn) {
    ScopedWorkingFolder folder;
    std::error_code error;
    const std::filesystem::path created = os::createPrivateFolder(folder.path(), "lampwright-db-", error);
    ASSERT_FALSE(error) << error.message();
    // The full set of bits is compared, so one right for group or others would fail.
    EXPECT_EQ(std::filesystem::status(created).permissions(), std::filesystem::perms::owner_all);
}
