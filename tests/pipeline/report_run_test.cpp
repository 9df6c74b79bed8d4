/*
 * Runs whole reports against a small beatoraja installation built on disk and checks the page, the
 * log, the warnings and the table selection. The fixture fills the databases and table files
 * first; a test then alters one part of that setup and starts the run, directly or through the
 * helpers that catch a user error or compare the installation before and after. The settings and
 * the run context are passed by reference and changed by the run, so tests read results back from
 * them. Relative names such as results.db and latest.html lie in the scoped working folder, apart
 * from the installation's own files.
 */
#include "pipeline/report_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/warnings.h"
#include "pipeline/report_run_support.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/captured_log.h"
#include "support/path_text.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"
#include "tables/course_cache.h"

namespace {

// Builds a gzipped table with one level that holds one song. The arguments are pasted into the
// JSON as they are, so they must contain no quotes or backslashes.
std::string tableBytes(const std::string& name, const std::string& level, const std::string& md5) {
    return gzipBytes(R"({"name": ")" + name + R"(", "folder": [{"name": ")" + level +
                     R"(", "songs": [{"md5": ")" + md5 + R"("}]}]})");
}

// Gives each test a fresh installation with three charts, a score log, statistics and three
// selected tables, and a run that writes to "latest". Tests that need another player or a damaged
// setup change the members before starting the run.
class ReportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        const std::string a = fakeHash(1), b = fakeHash(2), c = fakeHash(3);
        // The first title contains & and < > on purpose, to show that the page escapes them. The
        // short md5 values are what the tables and the course cache refer to.
        runSql(install.songData, songSql(a, "aa", "Rock & Roll <Remix>", "[ANOTHER]", 1200) +
                                     songSql(b, "bb", "桜の詩") + songSql(c, "cc", "Third"));
        // Two single charts and one course fall within the day. The course is logged under the
        // hashes of its charts joined together, here b + c.
        runSql(install.scoreLog, logSql({a, day + 3600}) +
                                     logSql({b, day + 7200, 0, 5, 4, 1600, 1500, 20, 25}) +
                                     logSql({b + c, day + 8000, 10010}));
        // The newest statistics row is dated day, the value the first test expects to find in
        // run.periodStart.
        runSql(install.scoreDb,
               playerSql(0, 0, 0) + playerSql(day - 86400, 1000, 600) + playerSql(day, 3000, 900));
        // The cache key is the md5 values of the course's charts joined in order: "bb" and "cc"
        // give "bbcc". That is how the b + c entry of the score log gets its name on the page.
        writeCourseCache({{"bbcc", "Satellite Skill Analyzer sl1"}});
        // The schema without rows: the database exists but contributes no plays until a test
        // inserts some.
        runSql("results.db", kResultsSchema);
        for (const char* name : {"insane", "satellite", "normal"}) {
            // All three tables list the chart with md5 "aa", under the levels insane1, satellite1
            // and normal1, so one updated chart draws on every selected table.
            const std::filesystem::path file = install.root / "table" / (std::string(name) + ".bmt");
            writeFileBytes(file, tableBytes(name, std::string(name) + "1", "aa"));
            live.tables.push_back({name, file.string()});
        }
        live.playerFolder = install.playerFolder.string();
        run.outputName = "latest";
    }
    Settings live = defaultSettings();
    RunContext run;
    Backend backend = Backend::beatoraja;

    // Declared before the installation, so the working folder is in place when the installation is
    // constructed. day comes last and SetUp uses it, which works because SetUp runs after all
    // members exist.
    ScopedWorkingFolder folder;
    CapturedLog log;
    RecordingPlatform platform;
    BeatorajaInstall install;
    const std::int64_t day = localTime(2024, 6, 2);
};

}  // namespace

// The normal case from start to end. The helper itself checks that no file under the installation
// was added, removed or altered.
TEST_F(ReportRunTest, AReportAndASnapshotWriteThePageAndLeaveTheInstallationUntouched) {
    const std::string page = reportAndSnapshot(live, run, backend, install.root, "latest.html");
    EXPECT_NE(page.find("Rock &amp; Roll &lt;Remix&gt; [ANOTHER]"), std::string::npos);
    EXPECT_NE(page.find("桜の詩"), std::string::npos);
    // Shown only if the course's chart hashes were resolved to their md5 values and then looked up
    // in the course cache.
    EXPECT_NE(page.find("Satellite Skill Analyzer sl1"), std::string::npos);
    EXPECT_EQ(platform.openedFiles, (std::vector<std::filesystem::path>{"latest.html"}));
    EXPECT_EQ(run.periodStart, day);
    // The snapshot is written to the working folder. The helper's comparison would have failed had
    // it landed in the installation.
    EXPECT_TRUE(std::filesystem::exists("score.db"));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(ReportRunTest, AnInstallationWithMovedSongDatabaseAndTablesGivesAllThreeViews) {
    // beatoraja's configuration names the song database by an absolute path, the tables relative
    // to the installation; the play history comes from beatoraja's own play log.
    const std::filesystem::path library = folder.path() / "library";
    std::filesystem::create_directories(library);
    std::filesystem::rename(install.songData, library / "songdata.db");
    std::filesystem::rename(install.root / "table", install.root / "table-cache");
    writeFileBytes(install.root / "config_sys.json", "{\n\"songpath\": \"" + jsonStringOf(library / "songdata.db") +
                                                         "\",\n\"tablepath\": \"table-cache\"\n}");
    std::filesystem::remove("results.db");
    // The six counts from ebd to lms are 1, 2, 3, 4, 5 and 6, which add up to the 21 expected on
    // the page as "BP:21".
    const std::string play =
        "INSERT INTO scoredatalog (sha256, mode, clear, epg, lpg, egr, lgr, ebd, lbd, epr, "
        "lpr, ems, lms, date) VALUES (" +
        sqlText(fakeHash(1)) + ", 0, 4, 300, 300, 100, 100, 1, 2, 3, 4, 5, 6, " + std::to_string(day + 3600) +
        ");";
    runSql(install.playerFolder / "scoredatalog.db", std::string(kScoreDataLogSchema) + play);
    // The paths stored by SetUp point to the old folder, so the selection is rebuilt with files at
    // their new place.
    live.tables.clear();
    for (const char* name : {"insane", "satellite"}) {
        live.tables.push_back(
            {name, (install.root / "table-cache" / (std::string(name) + ".bmt")).string()});
    }
    live.report.showMinBp = true;
    // The library lies beside the installation, where reportAndSnapshot does not look, so it is
    // compared separately.
    const auto libraryBefore = filesUnder(library);

    const std::string page = reportAndSnapshot(live, run, backend, install.root, "latest.html");

    EXPECT_EQ(filesUnder(library), libraryBefore);
    EXPECT_NE(page.find("id=\"diffView\""), std::string::npos);
    EXPECT_NE(page.find("id=\"timelineView\""), std::string::npos);
    EXPECT_NE(page.find("id=\"historyTimelineView\""), std::string::npos);
    EXPECT_NE(page.find("BP:21<"), std::string::npos);  // the one play of the history
    EXPECT_NE(page.find("insane1"), std::string::npos);
    EXPECT_NE(page.find("satellite1"), std::string::npos);
    // Neither table was dropped from the selection as a vanished file.
    EXPECT_EQ(live.tables.size(), 2u);
    EXPECT_TRUE(log.contains("[INFO] songdata_path: " + (library / "songdata.db").string() + "\n"));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(ReportRunTest, EachTableIsReadOnceForTheDeltaAndTheFullHistory) {
    // One play on the day gives the full history something to assemble, so the run needs the
    // tables for two purposes.
    runSql("results.db", "INSERT INTO bms_results VALUES (" + sqlText(fakeHash(1)) +
                             ", 5, 1500, 1, 1, 1, 1, 1, 1, 0, " + std::to_string(day + 3600) + ");");
    const std::string broken = live.tables[1].path;
    writeFileBytes(broken, "not a gzip stream");
    runReport(live, run, playerBackend(backend));
    const std::string text = log.text();
    const std::string failure = "[ERROR] Exception while processing " + withSlashes(broken) + ": inflate failed\n";
    // An assertion rather than an expectation: without the message, find and rfind would both
    // return npos and the next check would pass for nothing.
    ASSERT_NE(text.find(failure), std::string::npos) << text;
    // The first and the last occurrence are the same, so the broken table was reported once and
    // hence read once.
    EXPECT_EQ(text.find(failure), text.rfind(failure)) << text;
    EXPECT_NE(text.find("[INFO] Assembling full history timeline...\n"), std::string::npos);
    EXPECT_EQ(takeWarnings().size(), 1u);
}

TEST_F(ReportRunTest, VanishedTableFilesAreDroppedFromTheSelectionInOrder) {
    // A copy, because the run edits live.tables itself.
    const std::vector<DifficultyTable> tables = live.tables;
    std::filesystem::remove(tables[1].path);
    runReport(live, run, playerBackend(backend));
    EXPECT_EQ(live.tables, (std::vector<DifficultyTable>{tables[0], tables[2]}));
}

TEST_F(ReportRunTest, APageTheSystemCannotOpenIsAWarning) {
    // The opening fails with code 2. The code goes to the log, while the warning for the user
    // names the page instead.
    platform.openResult = {false, 2};
    runReport(live, run, playerBackend(backend));
    EXPECT_TRUE(log.contains("[ERROR] Failed to open HTML. Error code: 2\n"));
    EXPECT_EQ(takeWarnings(),
              (std::vector<std::string>{"生成したHTMLをブラウザで開けませんでした: latest.html"}));
}

TEST_F(ReportRunTest, APageNotAskedToOpenIsOnlyWritten) {
    live.openOutput = false;
    runReport(live, run, playerBackend(backend));
    EXPECT_TRUE(std::filesystem::exists("latest.html"));
    EXPECT_TRUE(platform.openedFiles.empty());
}

// Covers both players with a folder that is unset, absent or without score.db. Each has its own
// wording, and the message ends with the path that was looked for when there is one to name.
TEST_F(ReportRunTest, AMissingFolderOrStatisticsDatabaseStopsBeforeAnythingIsRead) {
    const std::string missingFolder = (install.root / "player" / "nobody").string();
    // The parent of the player folders: it exists but holds no score.db itself, so the folder
    // check passes and the database check fails.
    const std::string emptyFolder = (install.root / "player").string();
    const std::string statistics = (install.root / "player" / "score.db").string();
    struct Case {
        const char* name;
        Backend backend;
        std::string playerFolder;
        std::string message;
    } cases[] = {
        {"beatoraja, no folder set", Backend::beatoraja, "",
         "プレイヤーフォルダが設定されていないか、見つかりません。\n"},
        {"beatoraja, a folder that is not there", Backend::beatoraja, missingFolder,
         "プレイヤーフォルダが設定されていないか、見つかりません。\n" + missingFolder},
        {"beatoraja, a folder without score.db", Backend::beatoraja, emptyFolder,
         "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n" + statistics},
        {"BMZ, no folder set", Backend::BMZ, "",
         "BMZのプロファイルフォルダが設定されていないか、見つかりません。\n"},
        {"BMZ, a folder without score.db", Backend::BMZ, emptyFolder,
         "score.db "
         "が見つかりません。BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)を指定してください。\n" +
             statistics},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = c.backend;
        live.playerFolder = c.playerFolder;
        // A log for each case, so an empty text means that this case stopped before logging
        // anything.
        CapturedLog caseLog;
        EXPECT_EQ(reportFailure(live, run, backend), c.message);
        EXPECT_EQ(caseLog.text(), "");
        EXPECT_FALSE(std::filesystem::exists("latest.html"));
    }
}

TEST_F(ReportRunTest, BmzKeepsItsTableListAsItIs) {
    backend = Backend::BMZ;
    std::filesystem::remove(live.tables[1].path);
    const std::vector<DifficultyTable> tables = live.tables;
    // The outcome of the run does not matter here. With beatoraja a table whose file is gone is
    // dropped from the selection; with BMZ the entry has to stay.
    reportFailure(live, run, backend);
    EXPECT_EQ(live.tables, tables);
}
