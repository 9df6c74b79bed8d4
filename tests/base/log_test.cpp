/*
 * Each test runs in a scoped working folder and compares exact bytes, of ravelmark.log or of
 * standard error when that file cannot be created.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <iostream>

#include "support/working_folder.h"

TEST(Log, TruncatesAtStartAndKeepsBothStreamsInWriteOrder) {
    ScopedWorkingFolder folder;
    writeFileBytes("ravelmark.log", "old run\n");
    {
        LogSession log;
        ASSERT_TRUE(log.isOpen());
        logLine(LogTag::Info, "one");
        logLine(LogTag::ErrorTitleCase, "two ", 2);
        logBlankLine();
        logLine(LogTag::Warn, std::filesystem::path("a b"));
        logFromCrashHandler("[FATAL] crashed\n");
    }
    // Read only after the session's scope has ended. The quotes around a b come from streaming a
    // path.
    EXPECT_EQ(readFileBytes("ravelmark.log"), "[INFO] one\n[Error] two 2\n\n[WARN] \"a b\"\n[FATAL] crashed\n");
}

TEST(Log, RunsOnWhenTheLogCannotBeCreated) {
    ScopedWorkingFolder folder;
    // A folder already holding the log's name makes opening the file fail.
    std::filesystem::create_directory("ravelmark.log");
    std::streambuf* before = std::cout.rdbuf();
    {
        LogSession log;
        EXPECT_FALSE(log.isOpen());
        EXPECT_EQ(std::cout.rdbuf(), before);
    }
    testing::internal::CaptureStderr();
    logFromCrashHandler("[FATAL] crashed\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FATAL] crashed\n");
}
