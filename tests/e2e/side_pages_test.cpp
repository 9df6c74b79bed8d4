// The side pages written without a window, by the built program on the demo player.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/lampwright_process.h"
#include "support/working_folder.h"

namespace {

// Gives each test a temporary folder of its own with the demo player's data in it. The folder is a
// member, so it stands before SetUp runs, and both the generator's files and the program's pages
// land there.
class SidePagesRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The generator is told to write into the current folder, and the quotes keep a path with
        // spaces in one piece. If it fails, the ASSERT ends the test before its body runs.
        const std::string generate = std::string("'") + LAMPWRIGHT_DEMO_DATA + "' . > /dev/null";
        ASSERT_EQ(std::system(generate.c_str()), 0);
    }

    ScopedWorkingFolder m_folder;
};

// The table also varies the letter case, the leading - or / and the order of the options, none of
// which may matter. The six page names differ, so a page left by an earlier case cannot satisfy a
// later one's check.
TEST_F(SidePagesRun, EachOptionWritesItsPageInsteadOfTheUpdateRecord) {
    struct Case {
        const char* arguments;
        const char* page;
        const char* logLine;
    } cases[] = {
        {"-instant -calendar", "calendar.html",
         "[INFO] Successfully generated calendar. Output path: calendar.html\n"},
        {"/INSTANT /Ranking", "playcount.html", "[INFO] Successfully generated playcount.html\n"},
        {"-Calendar -bmz -instant", "calendar_bmz.html",
         "[INFO] Successfully generated calendar. Output path: calendar_bmz.html\n"},
        {"-instant -RANKING -bmz", "playcount_bmz.html",
         "[INFO] Successfully generated playcount_bmz.html\n"},
        {"-instant -clear", "clear.html", "[INFO] Successfully generated clear.html\n"},
        {"-CLEAR -instant -bmz", "clear_bmz.html", "[INFO] Successfully generated clear_bmz.html\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = runLampwright(c.arguments);
        // runCommand gives -1 for a run that a signal ended, so 0 rules out a crash as well as a
        // reported failure.
        EXPECT_EQ(run.exitCode, 0);
        // No window and no box at all: side pages never show a success box.
        EXPECT_EQ(run.terminal, "") << run.log;
        EXPECT_TRUE(contains(run.log, c.logLine)) << run.log;
        EXPECT_TRUE(std::filesystem::exists(c.page));
    }
    EXPECT_TRUE(contains(readFileBytes("calendar.html"), "<div class=\"calendar-grid\"><div class=\"day"));
    // Fifty charts under the header row, tied counts sharing a rank.
    const std::string ranking = readFileBytes("playcount_bmz.html");
    // The header row and fifty charts make 51. The search goes on one character past the last
    // match, and a row tag that carries a class is not counted.
    std::size_t rows = 0;
    for (std::size_t at = ranking.find("            <tr>\n"); at != std::string::npos;
         at = ranking.find("            <tr>\n", at + 1))
        ++rows;
    EXPECT_EQ(rows, 51u);
    EXPECT_TRUE(contains(ranking, "                <td>40</td>\n"));
    for (const char* page : {"clear.html", "clear_bmz.html"}) {
        SCOPED_TRACE(page);
        const std::string clear = readFileBytes(page);
        EXPECT_TRUE(contains(clear, "<span class=\"segment lamp-"));
        EXPECT_TRUE(contains(clear, "<tr class=\"improved\">"));
    }
    // The update record, and the snapshot its run takes, stay untouched.
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
    EXPECT_FALSE(std::filesystem::exists("latest_bmz.html"));
    EXPECT_FALSE(std::filesystem::exists("score.db"));
    EXPECT_FALSE(std::filesystem::exists("bmz/snapshot.db"));
}

TEST_F(SidePagesRun, TheOptionsTogetherWriteEveryPageAndTouchNoneOfThePlayersFiles) {
    // Taken before the run: the map pairs paths with bytes, so a file added, removed or changed
    // under the folder makes the two maps unequal.
    const auto beatorajaBefore = filesUnder("beatoraja");
    const RunResult run = runLampwright("-instant -calendar -ranking -clear");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal, "") << run.log;
    EXPECT_TRUE(std::filesystem::exists("calendar.html"));
    EXPECT_TRUE(std::filesystem::exists("playcount.html"));
    EXPECT_TRUE(std::filesystem::exists("clear.html"));
    EXPECT_EQ(filesUnder("beatoraja"), beatorajaBefore);
}

TEST_F(SidePagesRun, AFailureShowsOneErrorBoxAndWritesNothing) {
    std::filesystem::remove("beatoraja/player/player1/score.db");
    const RunResult run = runLampwright("-instant -calendar -ranking");
    // The whole text is compared, so a second box for the other page would fail here.
    EXPECT_EQ(run.terminal,
              "[エラー] 処理中にエラーが発生しました。\n\n"
              "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n\n"
              "プレイ回数ランキングの生成に失敗しました。\nエラー内容: No such file or directory\n");
    EXPECT_TRUE(contains(run.log, "[ERROR] score.db or songdata.db not found.\n"));
    EXPECT_FALSE(std::filesystem::exists("calendar.html"));
    EXPECT_FALSE(std::filesystem::exists("playcount.html"));
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
}

}  // namespace
