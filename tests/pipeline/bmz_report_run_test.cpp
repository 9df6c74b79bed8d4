/*
 * Runs the report pipeline against a small BMZ installation built from SQL in a temporary working
 * folder. SetUp fills library.db with charts and difficulty tables and score.db with plays around
 * one day; the tests then run the report and look for text fragments in the page, rows in the
 * snapshot database and lines in the log. The snapshot saved by one run is the starting point of
 * the next one in LastLaunch mode, so the order of runs within a test matters.
 */
#include "pipeline/report_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/warnings.h"
#include "config/settings.h"
#include "pipeline/report_run_support.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "sources/sqlite_handle.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"

namespace {

// A BMZ installation in the test's working folder: the data folder's library.db two levels
// above the profile folder "data/profiles/p1" with its score.db.
struct BmzInstall {
    // Resolved against the current folder at construction, so the test's working folder has to be
    // in place before this object is made.
    std::filesystem::path data = std::filesystem::absolute("data");
    std::filesystem::path profile = data / "profiles" / "p1";
    std::filesystem::path libraryDb = data / "library.db";
    std::filesystem::path scoreDb = profile / "score.db";

    BmzInstall() {
        // The folders come first: SQLite creates a missing database file but not the folders above
        // it.
        std::filesystem::create_directories(profile);
        runSql(libraryDb, kBmzLibrarySchema);
        runSql(scoreDb, kBmzScoreSchema);
    }
};

// (total notes, play time) of every row of the program's BMZ snapshot database, oldest first.
std::vector<std::pair<std::int64_t, std::int64_t>> snapshotRows() {
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    SqliteConnection db;
    EXPECT_EQ(openSqlite("bmz/snapshot.db", OpenMode::ReadOnly, db), SQLITE_OK);
    SqliteStatement query;
    EXPECT_EQ(prepareSqlite(db.get(), "SELECT total_notes, playtime FROM snapshot ORDER BY rowid;", query),
              SQLITE_OK);
    // A failed open or prepare is recorded by EXPECT without stopping, which leaves `query` null;
    // the loop is then skipped and the result is empty.
    while (query && sqlite3_step(query.get()) == SQLITE_ROW) {
        rows.emplace_back(columnInt64(query.get(), 0), columnInt64(query.get(), 1));
    }
    return rows;
}

// The fragments `page` lacks, in order.
std::vector<std::string> missingFrom(const std::string& page, const std::vector<std::string>& fragments) {
    // Comparing the result with an empty list shows that the page has each fragment, and comparing
    // it with the full list shows that it has none; on a mismatch the test prints the fragments
    // concerned.
    std::vector<std::string> missing;
    for (const std::string& fragment : fragments) {
        if (page.find(fragment) == std::string::npos) missing.push_back(fragment);
    }
    return missing;
}

// A profile with plays on `day`, shortly before it and one by autoplay, so that a test can tell
// what the report must take in from what it must leave out.
class BmzReportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = Backend::BMZ;
        // Drops warnings left by an earlier test in the same process, so that a check for none
        // sees just this test's own.
        takeWarnings();
        // Chart kA is listed in both tables, by MD5 in the first and by SHA-256 in the second,
        // hence "sl12, ▼3" on the page. Its MD5 is upper case here and lower case in the table
        // entry, so the match must ignore case. kC is in no table.
        runSql(install.libraryDb,
               bmzChartSql(kA, "0123456789ABCDEF0123456789ABCDEF", "Rock & Roll <Remix>", "[ANOTHER]", 1200,
                           120000) +
                   bmzChartSql(kB, "bbbb", "桜の詩", "", 900, 90000) +
                   bmzChartSql(kC, "cccc", "Third", "", 1500, 150000) +
                   "INSERT INTO difficulty_tables VALUES (1, 'Satellite', 'sl', 'https://sl/header.json'),"
                   " (2, 'NEW GENERATION', '▼', 'https://ng/header.json');"
                   "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES"
                   " (1, '0123456789abcdef0123456789abcdef', '', '12'), (2, '', '" +
                   kA + "', '3'), (2, 'bbbb', '', '0-');");
        // `better` improves on an earlier result, `first` has none before it, `yesterday` lies an
        // hour before the day, and `autoplay` would be the best result of kA if it counted.
        BmzPlay better{kA, day + 3600, "Hard", 1500, 20, "Easy", 1400, 35};
        BmzPlay first{kB, day + 7200, "Easy", 1000, 60, "", -1, -1};
        BmzPlay yesterday{kC, day - 3600, "Normal", 2000, 30, "Easy", 1900, 40};
        BmzPlay autoplay{kA, day + 9000, "Max", 2400, 0, "Hard", 1500, 20};
        autoplay.autoplay = 1;
        const std::string course = "Satellite Skill Analyzer sl1";
        // The same course is played a day earlier and again on the day itself, so it has an older
        // result to compare with.
        runSql(install.scoreDb, bmzPlaySql(better) + bmzPlaySql(first) + bmzPlaySql(yesterday) +
                                    bmzPlaySql(autoplay) +
                                    bmzCoursePlaySql({"c1", course, day - 86400, "Easy", 3000, 100, 8000}) +
                                    bmzCoursePlaySql({"c1", course, day + 5000, "Hard", 3500, 80, 8000}) +
                                    bmzPlayerStatsSql(5000, 3600));
        live.playerFolder = install.profile.string();
        live.tables = {{"Satellite", "https://sl/header.json"},
                             {"NEW GENERATION", "https://ng/header.json"}};
        run.outputName = "latest_bmz";
        live.openOutput = false;
    }
    Settings live = defaultSettings();
    RunContext run;
    Backend backend = Backend::beatoraja;

    // Members are built in the order they are declared: `folder` switches the working folder
    // before `install` resolves its paths and creates its databases there.
    ScopedWorkingFolder folder;
    CapturedLog log;
    RecordingPlatform platform;
    BmzInstall install;
    const std::string kA = fakeHash(1), kB = fakeHash(2), kC = fakeHash(3);
    const std::int64_t day = localTime(2024, 6, 2);
};

}  // namespace

TEST_F(BmzReportRunTest, AReportAndASnapshotWriteThePageAndLeaveTheInstallationUntouched) {
    // 120 and 90 seconds make 210, shown as whole minutes: 3分. The running total of 3600 seconds
    // becomes 1時間0分.
    const std::string page = reportAndSnapshot(live, run, backend, install.data, "latest_bmz.html");
    // The day's two local plays of 100 notes each, 120 and 90 seconds long; the autoplay counts
    // for nothing.
    EXPECT_EQ(missingFrom(page, {"Rock &amp; Roll &lt;Remix&gt; [ANOTHER]", "sl12, ▼3", "桜の詩", "▼0-",
                                 "Satellite Skill Analyzer sl1", "叩いたノーツ数: 200 / 3分",
                                 "累計ノーツ: 5,000 / 累計プレイ時間: 1時間0分"}),
              std::vector<std::string>{});
    // The fragment must be the one missing: the autoplay's Max is not reported as a new result.
    EXPECT_EQ(missingFrom(page, {"新規 MAX"}), std::vector<std::string>{"新規 MAX"});
    EXPECT_EQ(run.periodStart, day);
    // The snapshot row holds the totals SetUp put in player_stats.
    EXPECT_EQ(snapshotRows(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{5000, 3600}}));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(BmzReportRunTest, TheNextLastLaunchRunReportsOnlyWhatIsNew) {
    // This first run and its snapshot set the point from which the LastLaunch run below counts.
    runReport(live, run, playerBackend(backend));
    savePlayerSnapshot(live, playerBackend(backend));
    // A minute ahead of the clock, so that the play falls after the snapshot just saved.
    const std::int64_t later = static_cast<std::int64_t>(std::time(nullptr)) + 60;
    // The old totals are replaced, not added to. The page must show the difference from the
    // snapshot: 5600 - 5000 = 600 notes and 3780 - 3600 = 180 seconds, or 3 minutes.
    runSql(install.scoreDb, bmzPlaySql({kC, later, "ExHard", 2300, 9, "Normal", 2000, 30}) +
                                "DELETE FROM player_stats;" + bmzPlayerStatsSql(5600, 3780));

    live.referenceMode = ReferenceMode::LastLaunch;
    const std::string page = reportAndSnapshot(live, run, backend, install.data, "latest_bmz.html");
    EXPECT_EQ(missingFrom(page, {"Third", "叩いたノーツ数: 600 / 3分"}), std::vector<std::string>{});
    const std::vector<std::string> earlier = {"Rock &amp; Roll", "桜の詩", "Satellite Skill Analyzer sl1"};
    EXPECT_EQ(missingFrom(page, earlier), earlier);
    // One row from the snapshot saved at the start and one from the second run.
    EXPECT_EQ(snapshotRows().size(), 2u);
}

TEST_F(BmzReportRunTest, AScoreDbOfAnOlderBmzStopsAtTheSchemaCheck) {
    const struct Case {
        const char* table;
        const char* column;
    } cases[] = {{"course_scores", "rule_mode"}, {"score_history", "double_option"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Dropping a column that the program's query names imitates the older schema.
        runSql(install.scoreDb, std::string("ALTER TABLE ") + c.table + " DROP COLUMN " + c.column + ";");
        CapturedLog caseLog;
        EXPECT_EQ(
            reportFailure(live, run, backend),
            "score.db の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行して"
            "ください。\n" +
                install.scoreDb.string() + "\n(Input/output error)");
        EXPECT_TRUE(caseLog.contains(std::string("[ERROR] SQL prepare error: no such column: ") + c.column));
        EXPECT_TRUE(caseLog.contains("[FATAL] score log fetch failed: Input/output error\n"));
        // The run must stop before it gets as far as reporting the rows it read, and no page may
        // be left behind.
        EXPECT_FALSE(caseLog.contains("[INFO] BMZ delta rows"));
        EXPECT_FALSE(std::filesystem::exists("latest_bmz.html"));
        // The column is put back, without its old values, so that the next case lacks just its
        // own.
        runSql(install.scoreDb, std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " TEXT;");
    }
}
