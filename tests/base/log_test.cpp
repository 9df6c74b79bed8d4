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
        std::cout << "[INFO] one\n";
        std::cerr << "[ERROR] two\n";
        std::cout << "[INFO] three\n";
    }
    EXPECT_EQ(readFileBytes("ravelmark.log"), "[INFO] one\n[ERROR] two\n[INFO] three\n");
}

TEST(Log, RunsOnWhenTheLogCannotBeCreated) {
    ScopedWorkingFolder folder;
    std::filesystem::create_directory("ravelmark.log");
    std::streambuf* before = std::cout.rdbuf();
    {
        LogSession log;
        EXPECT_FALSE(log.isOpen());
        EXPECT_EQ(std::cout.rdbuf(), before);
    }
    EXPECT_EQ(logFileDescriptor(), -1);
}
