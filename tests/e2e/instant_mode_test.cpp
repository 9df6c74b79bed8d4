#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/lampwright_process.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

// A made-up beatoraja installation and BMZ data folder, with saved settings for both, in the
// current folder; `options` go to the generator.
void generateDemoInstallation(const std::string& options = "") {
    const std::string generate = std::string("'") + LAMPWRIGHT_DEMO_DATA + "' . " + options + " > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
}

// beatoraja settings naming `playerFolder`, writing "report_<year of the reference>.html"; the
// reference mode and the range's days as settings.cfg spells them.
void writeSettingsFor(const std::filesystem::path& playerFolder, const std::string& reference = "0",
                      const std::string& start = "2024-01-01", const std::string& end = "2024-01-01") {
    writeFileBytes("settings.cfg", playerFolder.string() + "\r\n" + reference +
                                       "\r\n1 1 1 1 1 1 1 1 0 0 1 1 0 1 1\r\n" + start + "\r\n" + end +
                                       "\r\n0 1 0 0 1 0 0 1 0\r\nreport_{s_y}\r\n1\r\n");
}

std::string pageLine(const char* page) { return (std::filesystem::current_path() / page).string() + "\n"; }

bool hasAllThreeViews(const std::string& page) {
    return contains(page, "<div id=\"diffView\"") && contains(page, "<div id=\"timelineView\"") &&
           contains(page, "<div id=\"historyTimelineView\"");
}

}  // namespace

TEST(InstantMode, WithoutSettingsTellsWhichBackendsFileIsMissingAndFails) {
    struct Case {
        const char* arguments;
        const char* backend;
    } cases[] = {{"-instant", "beatoraja"}, {"/INSTANT -bmz", "BMZ"}, {"-bmz -instant -oraja", "beatoraja"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ScopedWorkingFolder folder;
        const RunResult run = runLampwright(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.terminal, std::string("[エラー] ") + c.backend +
                                    " の設定ファイル(settings.cfg)を読み込めませんでした。\n"
                                    "先にlampwrightを起動して設定を保存してください。\n");
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(contains(run.log, "[INFO] '-instant' option specified.\n"));
        EXPECT_TRUE(contains(run.log, "[ERROR] Failed to open cfg file.\n"));
        EXPECT_FALSE(std::filesystem::exists("latest.html"));
    }
}

// Each failure that stops a run: its error box, exit status 1 for whoever scheduled the run, no
// page and nothing on standard output.
TEST(InstantMode, ReportsARunFailureInAnErrorBoxAndExitsOne) {
    struct Case {
        const char* name;
        void (*prepare)();
        const char* message;
    } cases[] = {
        {"player folder missing", [] { writeSettingsFor(std::filesystem::current_path() / "gone"); },
         "プレイヤーフォルダが設定されていないか、見つかりません。\n"},
        {"player folder without databases",
         [] {
             std::filesystem::create_directories("player");
             writeSettingsFor(std::filesystem::current_path() / "player");
         },
         "score.db が見つかりません。"},
        {"score log unreadable",
         [] {
             generateDemoInstallation();
             writeFileBytes("beatoraja/player/player1/scorelog.db", std::string(4096, 'x'));
         },
         "scorelog.db の読み込みに失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkingFolder folder;
        c.prepare();
        const RunResult run = runLampwright("-instant");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(
            contains(run.terminal, std::string("[エラー] 処理中にエラーが発生しました。\n\n") + c.message))
            << run.terminal;
        EXPECT_TRUE(contains(
            run.log, std::string("[FATAL ERROR] An exception occurred in instant mode: ") + c.message))
            << run.log;
        EXPECT_EQ(run.output, "");
        EXPECT_FALSE(std::filesystem::exists("report_1970.html"));
        EXPECT_FALSE(std::filesystem::exists("latest.html"));
    }
}

// A range that ends before it starts reports nothing: refused, for the report and the side pages.
TEST(InstantMode, ARangeThatEndsBeforeItStartsIsAnError) {
    ScopedWorkingFolder folder;
    generateDemoInstallation();
    writeSettingsFor(std::filesystem::current_path() / "beatoraja" / "player" / "player1", "2", "2026-12-06",
                     "2026-12-02");
    for (const char* arguments : {"-instant", "-instant -clear"}) {
        SCOPED_TRACE(arguments);
        const RunResult run = runLampwright(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.terminal, "[エラー] 終了日が開始日より前です。\n");
        EXPECT_EQ(run.output, "");
        EXPECT_FALSE(std::filesystem::exists("report_2026.html"));
        EXPECT_FALSE(std::filesystem::exists("clear.html"));
    }
}

// Started in the player folder itself, the snapshot "score.db" would be the player's own: refused
// before any of the program's files is written there, whichever way the folder is named.
TEST(InstantMode, APlayerFolderAsTheWorkingFolderIsRefused) {
    ScopedWorkingFolder folder;
    generateDemoInstallation();
    const std::filesystem::path root = std::filesystem::current_path();
    const std::filesystem::path player = root / "beatoraja" / "player" / "player1";
    std::filesystem::create_symlink(player, "linked-player");
    for (const std::filesystem::path& named : {player, root / "linked-player"}) {
        SCOPED_TRACE(named.string());
        const std::string scoreDb = readFileBytes(player / "score.db");
        std::filesystem::current_path(player);
        writeSettingsFor(named);
        const RunResult run = runLampwright("-instant");
        std::filesystem::remove("settings.cfg");
        std::filesystem::current_path(root);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.terminal, "[エラー] 作業フォルダがプレイヤーフォルダと同じです。\n")) << run.terminal;
        EXPECT_EQ(readFileBytes(player / "score.db"), scoreDb);
        EXPECT_FALSE(std::filesystem::exists(player / "report_2024.html"));
        EXPECT_FALSE(std::filesystem::exists(player / "bmz"));
    }
}

TEST(InstantMode, WritesTheReportOfAPlayersInstallationAndTouchesNoneOfItsFiles) {
    ScopedWorkingFolder folder;
    generateDemoInstallation();
    const auto beatorajaBefore = filesUnder("beatoraja");
    const auto bmzBefore = filesUnder("bmz-data");
    // What a run killed while writing left behind two hours ago.
    for (const char* left : {".lw00000000cafe.tmp", "bmz/.lw00000000beef.tmp"}) {
        writeFileBytes(left, "<html>");
        std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    }

    struct Case {
        const char* arguments;
        const char* page;
    } cases[] = {{"-instant", "latest.html"}, {"-instant -bmz", "latest_bmz.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = runLampwright(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        // No window and no box at all for a run without warnings; standard output names the page.
        EXPECT_EQ(run.terminal, "") << run.log;
        EXPECT_EQ(run.output, pageLine(c.page));
        EXPECT_TRUE(contains(run.log, std::string("[INFO] Output file name: ") + c.page + "\n"));
    }
    const std::string page = readFileBytes("latest.html");
    EXPECT_TRUE(contains(page, "の記録</h1>"));
    EXPECT_TRUE(hasAllThreeViews(page));
    EXPECT_TRUE(contains(readFileBytes("latest_bmz.html"), "の記録</h1>"));
    EXPECT_TRUE(std::filesystem::exists("score.db"));
    EXPECT_TRUE(std::filesystem::exists("bmz/snapshot.db"));
    EXPECT_EQ(filesUnder("beatoraja"), beatorajaBefore);
    EXPECT_EQ(filesUnder("bmz-data"), bmzBefore);
    EXPECT_FALSE(std::filesystem::exists(".lw00000000cafe.tmp"));
    EXPECT_FALSE(std::filesystem::exists("bmz/.lw00000000beef.tmp"));
}

TEST(InstantMode, ARunWithWarningsWritesThePageAndSucceeds) {
    ScopedWorkingFolder folder;
    // Settings that open the written page, on a system with no program to open it with.
    generateDemoInstallation("--open");
    const RunResult run = runLampwright("-instant", "PATH=/nonexistent");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(contains(run.terminal,
                         "[警告] HTMLの生成は完了しましたが、以下の警告があります。\n\n"
                         "・生成したHTMLをブラウザで開けませんでした: latest.html"))
        << run.terminal;
    EXPECT_EQ(run.output, pageLine("latest.html"));
    EXPECT_TRUE(contains(readFileBytes("latest.html"), "の記録</h1>"));
}

TEST(InstantMode, ReadsBeatorajasOwnPlayLogAndItsConfiguredPaths) {
    struct Case {
        const char* options;
        const char* historyLine;  // "" when results.db is read
        const char* songData;
    } cases[] = {
        {"", "[INFO] results.db not found; reading the play history from scoredatalog.db\n",
         "beatoraja/songdata.db"},
        {"--moved-data --results-db", "", "bms-library/songdata.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ScopedWorkingFolder folder;
        generateDemoInstallation(c.options);
        const auto before = filesUnder(".");

        const RunResult run = runLampwright("-instant -beatoraja");

        EXPECT_EQ(run.terminal, "") << run.log;
        EXPECT_TRUE(hasAllThreeViews(readFileBytes("latest.html")));
        EXPECT_TRUE(
            contains(run.log, "[INFO] songdata_path: " + (folder.path() / c.songData).string() + "\n"))
            << run.log;
        EXPECT_EQ(contains(run.log, "scoredatalog.db"), *c.historyLine != '\0') << run.log;
        EXPECT_TRUE(contains(run.log, c.historyLine)) << run.log;
        auto after = filesUnder(".");
        for (const char* written :
             {"./latest.html", "./ravelmark.log", "./score.db"})
            after.erase(written);
        EXPECT_EQ(after, before);
    }
}

// A player's clock set years ahead, or a tool's import, dates the newest play after 2038-01-19:
// the "since midnight" page of either player is that play's day, not a day of 1903.
TEST(InstantMode, APlayAfter2038IsReportedOnItsOwnDay) {
    ScopedWorkingFolder folder;
    generateDemoInstallation();
    const std::string played = std::to_string(localTime(2040, 3, 1, 21));
    // The newest row of `table` once more, played then (`renumber` clears what must stay unique).
    const auto copyOfNewest = [&](const std::string& table, const std::string& column, const std::string& renumber) {
        return "CREATE TEMP TABLE newest AS SELECT * FROM " + table + " ORDER BY " + column + " DESC LIMIT 1; " +
               "UPDATE newest SET " + renumber + column + " = " + played + "; INSERT INTO " + table +
               " SELECT * FROM newest;";
    };
    runSql("beatoraja/player/player1/score.db", copyOfNewest("player", "date", ""));
    runSql("beatoraja/player/player1/scorelog.db", copyOfNewest("scorelog", "date", ""));
    runSql("bmz-data/profiles/default/score.db", copyOfNewest("score_history", "played_at", "id = NULL, "));
    for (const char* arguments : {"-instant", "-instant -bmz"}) {
        SCOPED_TRACE(arguments);
        const RunResult run = runLampwright(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.terminal;
    }
    EXPECT_TRUE(contains(readFileBytes("latest.html"), "2040/03/01の記録</h1>"));
    EXPECT_TRUE(contains(readFileBytes("latest_bmz.html"), "2040/03/01の記録</h1>"));
}
