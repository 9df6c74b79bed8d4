#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include "support/working_folder.h"

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit) {
    ScopedWorkingFolder folder;
    writeFileBytes("page.html", "old");
    {
        AtomicFile file("page.html");
        file.write("half");
        EXPECT_EQ(readFileBytes("page.html"), "old");
    }
    EXPECT_EQ(readFileBytes("page.html"), "old");
    EXPECT_FALSE(std::filesystem::exists("page.html.tmp"));
    EXPECT_EQ(writeFileAtomically("page.html", "new"), AtomicFile::Result::Committed);
    EXPECT_EQ(readFileBytes("page.html"), "new");
}

TEST(AtomicFile, LeavesAlonePathsItDidNotCreate) {
    ScopedWorkingFolder folder;
    std::filesystem::create_directory("page.html.tmp");
    EXPECT_EQ(writeFileAtomically("page.html", "x"), AtomicFile::Result::OpenFailed);
    EXPECT_TRUE(std::filesystem::is_directory("page.html.tmp"));

    std::filesystem::create_directory("folder.html");
    EXPECT_EQ(writeFileAtomically("folder.html", "x"), AtomicFile::Result::RenameFailed);
    EXPECT_FALSE(std::filesystem::exists("folder.html.tmp"));
}
