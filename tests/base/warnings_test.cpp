/*
 * Tests the warning list that the whole process shares: addWarning appends to it, takeWarnings
 * returns its contents and empties it, and showWarnings puts them into one message box, returning
 * false when there is nothing to show. The fixture's recording platform captures that box.
 */
#include "base/warnings.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/recording_platform.h"

class WarningListTest : public ::testing::Test {
protected:
    // Warnings left by an earlier test in the same process would otherwise appear in this one's
    // results.
    void SetUp() override { takeWarnings(); }
    RecordingPlatform platform;
};

TEST_F(WarningListTest, KeepsFirstAdditionOrderAndDropsExactRepeats) {
    addWarning("b");
    addWarning("a");
    addWarning("b");
    // The trailing newline makes this a different text from "a", so it is kept.
    addWarning("a\n");
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{"b", "a", "a\n"}));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(WarningListTest, ShowsOneWarningBoxWithEveryWarningThenNothing) {
    EXPECT_FALSE(showWarnings(kReportWarningsHeading));
    EXPECT_TRUE(platform.boxes.empty());

    addWarning("難易度表ファイルを開けませんでした: 発狂\n  /home/プレイヤー/table/a.bmt");
    addWarning("second");
    EXPECT_TRUE(showWarnings(kReportWarningsHeading));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, "警告");
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(platform.boxes[0].text,
              "HTMLの生成は完了しましたが、以下の警告があります。\n\n"
              "・難易度表ファイルを開けませんでした: 発狂\n  /home/プレイヤー/table/a.bmt\n\n"
              "・second\n\n");
    EXPECT_FALSE(showWarnings(kReportWarningsHeading));
    EXPECT_EQ(platform.boxes.size(), 1u);
}

TEST_F(WarningListTest, WorkersMayAddConcurrently) {
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([worker] {
            // The four workers cover 0 to 799, taken modulo 300, so texts repeat across threads:
            // worker 1 wraps to w0 after w299. Exactly 300 distinct ones remain.
            for (int i = 0; i < 200; ++i) addWarning("w" + std::to_string((worker * 200 + i) % 300));
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(takeWarnings().size(), 300u);
}
