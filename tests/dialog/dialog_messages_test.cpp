/*
 * Checks how a failed operation is turned into one log line and one error box. Each test is a
 * table of failures: a case hands its failure to a report function, then compares the captured log
 * and the recorded box with the exact texts. Failures arrive either as a caught exception or as a
 * Failure value, and a failure caused by a settings date takes a path of its own, with a different
 * heading and a length limit.
 */
#include "dialog/dialog_messages.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "config/settings.h"
#include "support/captured_log.h"
#include "support/recording_platform.h"

namespace {

class DialogMessagesTest : public ::testing::Test {
protected:
    CapturedLog log;
    RecordingPlatform platform;
};

}  // namespace

TEST_F(DialogMessagesTest, EachFailureKindHasItsLogLineAndBox) {
    using Report = void (*)(const std::exception_ptr&);
    const auto standardError = std::make_exception_ptr(std::runtime_error("score.db が見つかりません。"));
    // An int is no std::exception, so it reaches the branch for unknown errors, where there is no
    // message to show.
    const auto unknownError = std::make_exception_ptr(42);
    struct Case {
        const char* name;
        // reportSaveFailure also accepts a Failure; the pointer type picks the overload that takes
        // an exception.
        Report report;
        std::exception_ptr failure;
        // The whole expected log. An empty text means that nothing may be logged, as for an
        // unknown snapshot error.
        std::string logLine;
        std::string box;
    } cases[] = {
        {"save, standard error", reportSaveFailure, standardError,
         "[ERROR] Exception while saving settings: score.db が見つかりません。\n",
         "設定の読み取り・保存中にエラーが発生しました。\n\nscore.db が見つかりません。"},
        {"save, anything else", reportSaveFailure, unknownError,
         "[ERROR] Unknown exception while saving settings\n",
         "設定の読み取り・保存中に未知のエラーが発生しました。"},
        {"html output, standard error", reportHtmlOutputFailure, standardError,
         "[ERROR] score.db が見つかりません。\n",
         "処理中に以下のエラーが発生しました。\n【エラー詳細】\nscore.db が見つかりません。"},
        {"html output, anything else", reportHtmlOutputFailure, unknownError,
         "[ERROR] HTML generation error (Unknown)\n", "未知の致命的なエラーが発生しました。"},
        {"snapshot, standard error", reportSnapshotFailure, standardError,
         "[ERROR] score.db が見つかりません。\n",
         "処理中にエラーが発生しました。\n\nscore.db が見つかりません。"},
        {"snapshot, anything else", reportSnapshotFailure, unknownError, "", "未知のエラーが発生しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that text() holds the lines of this case alone and can
        // be compared in full.
        CapturedLog caseLog;
        // Boxes pile up in the shared platform; without clearing, the count below would be wrong
        // from the second case on.
        platform.boxes.clear();
        c.report(c.failure);
        EXPECT_EQ(caseLog.text(), c.logLine);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.box);
        EXPECT_EQ(platform.boxes[0].caption, "Lampwright");
        EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Error);
    }
}

TEST_F(DialogMessagesTest, AFailedSaveShowsADateAsAnInternalErrorAndAnythingElseAsItsDetail) {
    struct Case {
        const char* name;
        // The status decides the wording. A date problem is logged without its detail, which
        // appears in the box alone; other failures put the detail in both, line breaks included.
        Failure failure;
        std::string logLine;
        std::string box;
    } cases[] = {
        {"a date", {SettingsDateProblem::invalidDate, "設定ファイル(settings.cfg)の日付が不正です: 1969-12-31"},
         "[ERROR] MFC exception while saving settings\n",
         "設定の読み取り・保存中に内部エラーが発生しました。\n\n設定ファイル(settings.cfg)"
         "の日付が不正です: 1969-12-31"},
        {"a folder that cannot be tested",
         {std::make_error_code(std::errc::permission_denied), "確認できませんでした。\n/p\n(Permission denied)"},
         "[ERROR] Exception while saving settings: 確認できませんでした。\n/p\n(Permission denied)\n",
         "設定の読み取り・保存中にエラーが発生しました。\n\n確認できませんでした。\n/p\n(Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog caseLog;
        platform.boxes.clear();
        reportSaveFailure(c.failure);
        EXPECT_EQ(caseLog.text(), c.logLine);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.box);
        EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Error);
    }
}

// The box counts characters as UTF-16 units: a character beyond the first 65,536 counts twice,
// and one cut in half leaves "?".
TEST_F(DialogMessagesTest, ASettingsDateTextIsCutAt1024Characters) {
    // One character of four UTF-8 bytes that takes two UTF-16 units.
    const std::string laugh = "\xF0\x9F\x98\x80";
    struct Case {
        const char* name;
        std::string text;
        // The first text has 1000 + 30 + 2 units, so 24 of the b's fit. In the second, 1020 + 4
        // units leave out the last character. The double unit fits after 1022 letters, while after
        // 1023 just its first half would, which becomes "?".
        std::string shown;
    } cases[] = {
        {"single units", std::string(1000, 'a') + std::string(30, 'b') + "日付",
         std::string(1000, 'a') + std::string(24, 'b')},
        {"three-byte characters count once", std::string(1020, 'a') + "日本語です",
         std::string(1020, 'a') + "日本語で"},
        {"a double unit that fits", std::string(1022, 'a') + laugh + "z", std::string(1022, 'a') + laugh},
        {"a double unit cut in half", std::string(1023, 'a') + laugh + "z", std::string(1023, 'a') + "?"},
        {"a short text in full", "日付" + laugh, "日付" + laugh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.boxes.clear();
        reportSaveFailure(Failure{SettingsDateProblem::invalidDate, c.text});
        ASSERT_EQ(platform.boxes.size(), 1u);
        // The limit covers the detail alone: the fixed heading comes on top of the 1024 units.
        EXPECT_EQ(platform.boxes[0].text, "設定の読み取り・保存中に内部エラーが発生しました。\n\n" + c.shown);
    }
}
