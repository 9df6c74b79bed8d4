/*
 * Runs the calendar and ranking buttons, and the instant run that makes both pages, without any
 * window. A fake page supplies the typed folder and a recording platform collects message boxes
 * and opened files, so a test sets up databases and settings, triggers one action and looks at
 * every place where its result could show. The buttons report failures themselves in a box, while
 * the instant run throws a UserError for its caller. The buttons take the folder from the page;
 * the instant run takes folder and tables from the saved settings.
 */
#include "side_reports/side_report_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "side_reports/side_report_fixture.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/recording_platform.h"
#include "support/system_fixtures.h"

namespace {

// The expected messages are written out here and not taken from the program, so a change of
// wording shows up as a failing test.
constexpr const char* kScoreDbMissing =
    "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。";
constexpr const char* kCalendarFailed =
    "カレンダーの生成に失敗しました。\n詳細は ravelmark.log を確認してください。";
constexpr const char* kFolderInvalid = "プレイヤーフォルダへのパスが設定されていないか、無効です。";
constexpr const char* kRankingWritten = "プレイ回数ランキングの生成に成功しました。";

// Records what the buttons show on the page; the folder edit is preset.
class FakeSideReportPage final : public SideReportPage {
public:
    std::string folderEditText() const override { return editText; }
    // Appends instead of overwriting, so a test can tell no status from one and sees several in
    // order.
    void setSideReportStatus(const std::string& text) override { statusTexts.push_back(text); }

    std::string editText;
    std::vector<std::string> statusTexts;
};

class SideReportRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        // A valid folder is typed in from the start; tests of bad input replace it.
        page.editText = install.playerFolder.string();
    }

    // The leading :: reaches the free function. The plain name would find this member, which takes
    // no arguments, and would not compile.
    void runCalendarButton() { ::runCalendarButton(page, live, run, playerBackend(backend)); }
    void runRankingButton() { ::runRankingButton(page, live, chosen, playerBackend(backend)); }
    // Wraps the two switches the tests vary; the third stays off throughout.
    std::vector<std::filesystem::path> runInstantSidePages(bool calendar, bool ranking) {
        return ::runInstantSidePages(live, run, playerBackend(backend), {calendar, ranking, false});
    }

    void expectOneBox(const std::string& text, MessageIcon icon) {
        // On a wrong count ASSERT_EQ leaves just this helper, which protects the access to
        // boxes[0]; the calling test carries on.
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, text);
        EXPECT_EQ(platform.boxes[0].icon, icon);
        EXPECT_EQ(platform.boxes[0].caption, "Lampwright");
    }

    // Has to stay ahead of install: members are built in declaration order, and BeatorajaInstall
    // creates its files under the current folder while it is being built.
    ScopedWorkingFolder folder;
    BeatorajaInstall install;
    RecordingPlatform platform;
    FakeSideReportPage page;
    Settings live = defaultSettings();
    // Receives what an action works out, such as the resolved output name.
    RunContext run;
    // The tables handed to the ranking button. The instant run reads live.tables instead.
    std::vector<DifficultyTable> chosen;
    Backend backend = Backend::beatoraja;
};

TEST_F(SideReportRunsTest, CalendarButtonWritesThePageOfTheTypedFolderAndOpensIt) {
    runSql(install.scoreDb, playerSql(localTime(2024, 3, 1, 12), 500, 60));
    // The pattern is resolved even though the calendar has a fixed file name; the result is
    // checked in run.outputName below.
    live.outputName = "log_{y}";
    CapturedLog log;
    runCalendarButton();
    EXPECT_EQ(page.statusTexts, std::vector<std::string>{"出力成功"});
    EXPECT_TRUE(platform.boxes.empty());
    // openOutput was not touched, so this also shows that opening the page is the default.
    EXPECT_EQ(platform.openedFiles, std::vector<std::filesystem::path>{"calendar.html"});
    // &#10; is a line break inside the title attribute, between the date and the note count.
    EXPECT_NE(readFileBytes("calendar.html").find("title=\"2024-03-01&#10;ノーツ数: 500\""),
              std::string::npos);
    // Compares just the first two digits of the year, so the test does not depend on the year in
    // which it runs.
    EXPECT_EQ(run.outputName.rfind("log_20", 0), 0u);
    EXPECT_EQ(log.text().rfind("[INFO] Resolving file name...\n", 0), 0u) << log.text();
    EXPECT_NE(log.text().find("[INFO] Sanitizing finished\n[INFO] File name resolved\n"), std::string::npos)
        << log.text();
}

TEST_F(SideReportRunsTest, CalendarButtonOpensNothingWhenNotAskedOrWhenThereWasNothingToWrite) {
    live.openOutput = true;
    // The player table is still empty. That counts as success, but no page is made, so there is
    // nothing to open although opening is switched on.
    runCalendarButton();
    EXPECT_EQ(page.statusTexts, std::vector<std::string>{"出力成功"});
    EXPECT_FALSE(std::filesystem::exists("calendar.html"));
    EXPECT_TRUE(platform.openedFiles.empty());

    // Now there is a day to show, and the setting alone keeps the page closed.
    runSql(install.scoreDb, playerSql(localTime(2024, 3, 1, 12), 500, 60));
    live.openOutput = false;
    runCalendarButton();
    EXPECT_TRUE(std::filesystem::exists("calendar.html"));
    EXPECT_TRUE(platform.openedFiles.empty());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(SideReportRunsTest, CalendarButtonWithoutScoreDatabaseSaysSo) {
    // An empty folder must not fall back to the program's own score.db in the working folder.
    runSql("score.db", std::string(kScoreSchema) + playerSql(localTime(2024, 3, 1, 12), 500, 60));
    // The second folder exists but has no score.db, as the player's files lie one level deeper.
    for (const std::string& typed : {std::string(), (install.root / "player").string()}) {
        SCOPED_TRACE(typed);
        page.editText = typed;
        // The fakes keep what they recorded, so without clearing, the second pass would find two
        // boxes.
        page.statusTexts.clear();
        platform.boxes.clear();
        runCalendarButton();
        EXPECT_EQ(page.statusTexts, std::vector<std::string>{"出力失敗"});
        expectOneBox(kScoreDbMissing, MessageIcon::Error);
        EXPECT_FALSE(std::filesystem::exists("calendar.html"));
    }
}

TEST_F(SideReportRunsTest, CalendarButtonReportsAFailedGenerationAndKeepsTheOlderPage) {
    // The file stays in place and just its table goes, so the run gets past the check for a
    // missing score.db and fails while reading.
    runSql(install.scoreDb, "DROP TABLE player;");
    writeFileBytes("calendar.html", "older");
    runCalendarButton();
    EXPECT_EQ(page.statusTexts, std::vector<std::string>{"出力失敗"});
    expectOneBox(kCalendarFailed, MessageIcon::Error);
    EXPECT_TRUE(platform.openedFiles.empty());
    EXPECT_EQ(readFileBytes("calendar.html"), "older");
}

TEST_F(SideReportRunsTest, CalendarButtonForBmzWritesItsOwnPage) {
    backend = Backend::BMZ;
    std::filesystem::create_directories("profile");
    runSql("profile/score.db", std::string(kBmzScoreSchema) +
                                   bmzPlaySql({.chart = fakeHash(1), .playedAt = localTime(2024, 3, 1, 10)}));
    // A relative folder is accepted as typed.
    page.editText = "profile";
    runCalendarButton();
    EXPECT_EQ(page.statusTexts, std::vector<std::string>{"出力成功"});
    EXPECT_EQ(platform.openedFiles, std::vector<std::filesystem::path>{"calendar_bmz.html"});
}

TEST_F(SideReportRunsTest, RankingButtonWithBlankOrMissingFolderTouchesNoDatabase) {
    for (const std::string& typed : {std::string(), std::string("no/such/folder")}) {
        SCOPED_TRACE(typed);
        page.editText = typed;
        platform.boxes.clear();
        CapturedLog log;
        runRankingButton();
        expectOneBox(kFolderInvalid, MessageIcon::Error);
        // The generation logs this line when it starts, so its absence shows that the folder was
        // rejected beforehand.
        EXPECT_FALSE(log.contains("Start generating"));
        // For a rejected folder the ranking button uses the box alone and sets no status text.
        EXPECT_TRUE(page.statusTexts.empty());
    }
}

TEST_F(SideReportRunsTest, RankingButtonSaysWhenItWroteAPageItDoesNotOpen) {
    runSql(install.scoreDb, scoreSql(fakeHash(1), 4));
    live.openOutput = false;
    runRankingButton();
    // As the page is not opened, the box has to say where it is, with the full path on its second
    // line.
    expectOneBox(std::string(kRankingWritten) + "\n" + (std::filesystem::current_path() / "playcount.html").string(),
                 MessageIcon::Information);
    EXPECT_TRUE(platform.openedFiles.empty());
    EXPECT_TRUE(std::filesystem::exists("playcount.html"));
}

TEST_F(SideReportRunsTest, RankingButtonLeavesOutDeletedTablesSilentlyAndOpensThePage) {
    const std::string chart = fakeHash(1);
    runSql(install.songData, songSql(chart, "md5a", "Song"));
    runSql(install.scoreDb, scoreSql(chart, 4));
    const std::filesystem::path deleted = writeLevelTable(install, "deleted.bmt", {{"★1", {"md5a"}}});
    const std::filesystem::path kept = writeLevelTable(install, "kept.bmt", {{"sl2", {"md5a"}}});
    // Written first and then removed, so the chosen list names a file that no longer exists. The
    // chart was in both tables; its level cell must read "sl2" and not "★1, sl2".
    std::filesystem::remove(deleted);
    chosen = {{"Deleted", deleted.string()}, {"Kept", kept.string()}};
    live.openOutput = true;
    CapturedLog log;
    runRankingButton();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.openedFiles, std::vector<std::filesystem::path>{"playcount.html"});
    EXPECT_NE(
        readFileBytes("playcount.html").find("                <td>sl2</td>\n                <td>Song</td>\n"),
        std::string::npos);
    EXPECT_FALSE(log.contains("Failed to open table file"));
}

TEST_F(SideReportRunsTest, RankingButtonShowsTheWarningsOfTheRunBeforeOpeningThePage) {
    runSql(install.scoreDb, scoreSql(fakeHash(1), 4));
    // This file exists, so it is not left out like a deleted one, but its contents cannot be
    // unpacked. The ranking is still written, with a warning.
    const std::filesystem::path broken = install.root / "table" / "broken.bmt";
    std::filesystem::create_directories(broken.parent_path());
    writeFileBytes(broken, "not gzip");
    chosen = {{"Broken", broken.string()}};
    // Must not show up in the box: the run has to drop old warnings before it collects its own.
    addWarning("left over from an earlier action");
    runRankingButton();
    ASSERT_EQ(platform.boxes.size(), 1u);
    // The box starts with the heading, followed by a line that names the table by its display
    // name.
    EXPECT_EQ(
        platform.boxes[0].text.rfind(
            std::string(kRankingWarningsHeading) + "・難易度表の処理中にエラーが発生しました: Broken", 0),
        0u);
    EXPECT_EQ(platform.boxes[0].text.find("left over"), std::string::npos);
    EXPECT_EQ(platform.openedFiles, std::vector<std::filesystem::path>{"playcount.html"});
}

TEST_F(SideReportRunsTest, RankingButtonShowsTheStatusTextOfAFailure) {
    std::filesystem::remove(install.songData);
    writeFileBytes("playcount.html", "older");
    runRankingButton();
    // The last part is the status's own message text, placed behind the fixed wording.
    expectOneBox("プレイ回数ランキングの生成に失敗しました。\nエラー内容: No such file or directory",
                 MessageIcon::Error);
    EXPECT_TRUE(platform.openedFiles.empty());
    EXPECT_EQ(readFileBytes("playcount.html"), "older");
    EXPECT_TRUE(page.statusTexts.empty());
}

TEST_F(SideReportRunsTest, RankingButtonCatchesAFailingExistenceTest) {
    // Creating symbolic links can need special rights, for example on Windows, so the test is
    // skipped where it is not possible.
    if (const auto missing = missingFixture(SystemFixture::SymbolicLink)) GTEST_SKIP() << *missing;
    std::filesystem::remove(install.songData);
    std::filesystem::create_symlink("songdata.db", install.songData);  // a loop: stat fails with ELOOP
    runRankingButton();
    // Unlike the plain missing file above, this arrives as an exception, and here the button does
    // set the failure status.
    EXPECT_EQ(page.statusTexts, std::vector<std::string>{"出力失敗"});
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind("予期せぬエラーが発生しました:\n", 0), 0u);
    // The exception's text carries the path that could not be examined.
    EXPECT_NE(platform.boxes[0].text.find("songdata.db"), std::string::npos);
}

TEST_F(SideReportRunsTest, InstantSidePagesUseTheSavedFolderAndTables) {
    const std::string chart = fakeHash(1);
    runSql(install.songData, songSql(chart, "md5a", "Song"));
    runSql(install.scoreDb, scoreSql(chart, 4) + playerSql(localTime(2024, 3, 1, 12), 500, 60));
    live.playerFolder = install.playerFolder.string();
    live.tables = {{"Kept", writeLevelTable(install, "kept.bmt", {{"sl2", {"md5a"}}}).string()}};
    live.openOutput = false;
    // Would lead to a failure if the instant run read the page's folder field.
    page.editText = "ignored";
    const std::filesystem::path here = std::filesystem::current_path();
    // The returned paths are absolute, calendar first, and are listed even though opening is
    // switched off.
    EXPECT_EQ(runInstantSidePages(true, true),
              (std::vector<std::filesystem::path>{here / "calendar.html", here / "playcount.html"}));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(platform.openedFiles.empty());
    EXPECT_TRUE(std::filesystem::exists("calendar.html"));
    EXPECT_NE(readFileBytes("playcount.html").find("<td>sl2</td>"), std::string::npos);

    live.openOutput = true;
    // calendar.html is still there from the first run, but just the page asked for this time is
    // opened.
    runInstantSidePages(false, true);
    EXPECT_EQ(platform.openedFiles, std::vector<std::filesystem::path>{"playcount.html"});
}

TEST_F(SideReportRunsTest, InstantSidePagesListNoPageWhenThereWasNothingToWrite) {
    live.playerFolder = install.playerFolder.string();
    // Both databases are empty: neither page is written, and that is no failure.
    EXPECT_TRUE(runInstantSidePages(true, true).empty());
    EXPECT_TRUE(platform.openedFiles.empty());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(SideReportRunsTest, InstantSidePagesTryBothPagesThenRaiseTheirFailuresTogether) {
    live.playerFolder = install.playerFolder.string();
    // Breaks each page in its own way: without the player table the calendar fails, and without
    // songdata.db the ranking does.
    runSql(install.scoreDb, "DROP TABLE player;" + scoreSql(fakeHash(1), 4));
    std::filesystem::remove(install.songData);
    // A try block instead of EXPECT_THROW, because the message is examined too. FAIL() covers the
    // case where nothing is thrown.
    try {
        runInstantSidePages(true, true);
        FAIL() << "no failure";
    } catch (const UserError& failure) {
        // Both messages in one exception, with an empty line between them, prove that the ranking
        // was still tried after the calendar had failed.
        EXPECT_EQ(std::string(failure.what()),
                  std::string(kCalendarFailed) +
                      "\n\nプレイ回数ランキングの生成に失敗しました。\nエラー内容: No "
                      "such file or directory");
    }
    EXPECT_TRUE(platform.boxes.empty());

    // With no saved folder, a single requested page is enough to throw.
    live.playerFolder.clear();
    EXPECT_THROW(runInstantSidePages(false, true), UserError);
}

}  // namespace
