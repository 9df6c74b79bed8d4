/*
 * Checks the stamp that tells whether a path still holds the same, unchanged file. Size,
 * modification time, file id and volume id are compared before and after a change. A replaced file
 * shows in its id, a rewritten one in its time.
 */
#include "os/file_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "os/folders.h"
#include "support/working_folder.h"

TEST(FileStamp, ReplacingAFileUnderTheSameNameChangesItsIdentity) {
    ScopedWorkingFolder folder;
    writeFileBytes("score.db", "same bytes");
    const std::optional<os::FileStamp> before = os::fileStamp("score.db");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->size, 10);
    // The replacement has the same size and, on a coarse clock, the same times: only its
    // identity tells it apart.
    writeFileBytes("replacement", "same bytes");
    // Both files exist until the rename, so they cannot share an id. Removing the old file first
    // could let the system give its id to the new one.
    std::filesystem::rename("replacement", "score.db");
    const std::optional<os::FileStamp> after = os::fileStamp("score.db");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size, before->size);
    EXPECT_NE(after->fileId, before->fileId);
    EXPECT_EQ(after->volumeId, before->volumeId);
}

TEST(FileStamp, AWriteChangesTheModificationTime) {
    ScopedWorkingFolder folder;
    writeFileBytes("score.db", "old");
    // Whole seconds: the C++ library on Windows sets a file's time to the second.
    const auto written = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time("score.db"));
    std::filesystem::last_write_time("score.db", written);
    // The stamp is taken after the time was cut to whole seconds. Adding 5 seconds then moves the
    // seconds alone and leaves the nanoseconds equal, with no waiting for the clock.
    const std::optional<os::FileStamp> before = os::fileStamp("score.db");
    ASSERT_TRUE(before);
    std::filesystem::last_write_time("score.db", written + std::chrono::seconds(5));
    const std::optional<os::FileStamp> after = os::fileStamp("score.db");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->modified.seconds, before->modified.seconds + 5);
    EXPECT_EQ(after->modified.nanoseconds, before->modified.nanoseconds);
    EXPECT_EQ(after->fileId, before->fileId);
}

TEST(FileStamp, NothingAtThePathHasNoStamp) {
    ScopedWorkingFolder folder;
    EXPECT_FALSE(os::fileStamp("missing"));
}

// Ids are compared, not paths, since one file can be reached by several paths.
TEST(FileStamp, TheRunningProgramIsItsExecutable) {
    const std::optional<os::FileStamp> running = os::runningProgramStamp();
    const std::optional<os::FileStamp> executable = os::fileStamp(os::executablePath());
    ASSERT_TRUE(running);
    ASSERT_TRUE(executable);
    EXPECT_EQ(running->fileId, executable->fileId);
    EXPECT_EQ(running->volumeId, executable->volumeId);
}
