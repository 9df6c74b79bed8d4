/*
 * Follows score updates on their way to the report, first through the steps that work on plain
 * records and then through fetchDelta on real SQLite files. Updates of one chart are merged into
 * one change, joined with song data and keyed for the report map, while the timeline keeps the
 * plays separate. The fixture behind the later tests writes a score log, song data, a gzipped
 * difficulty table and a course cache into a temporary folder. Its failure cases damage, remove or
 * lock one database at a time and compare the message the user would get.
 */
#include "pipeline/delta_assembly.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "sources/sqlite_handle.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/level_labels.h"
#include "support/update_plays.h"
#include "support/working_folder.h"
#include "tables/course_cache.h"

namespace {

// Each record goes from score 1000 to 1100, so a test that cares about scores changes them
// afterwards.
UpdateRecord update(const std::string& hash, std::int32_t oldClear, std::int32_t clear, std::int32_t oldBp,
                    std::int32_t bp, std::int32_t mode = 0, std::int32_t date = 100) {
    UpdateRecord record;
    record.chartHash = hash;
    record.oldClear = oldClear;
    record.clear = clear;
    record.oldBp = oldBp;
    record.bp = bp;
    record.oldScore = 1000;
    record.score = 1100;
    record.mode = mode;
    record.date = date;
    return record;
}

SongInfo song(const std::string& sha256, const std::string& md5, const std::string& title,
              const std::string& subtitle = "", std::int32_t notes = 1000) {
    return SongInfo{sha256, md5, title, subtitle, notes};
}

const std::string kA = fakeHash(1);
const std::string kB = fakeHash(2);
// Two chart hashes joined, the form in which a course appears in the score log. The fixture below
// gives songs to both halves.
const std::string kCourse = fakeHash(3) + fakeHash(4);

}  // namespace

TEST(MergeUpdates, FoldsTheRowsOfOneChartIntoItsWidestChange) {
    // Three rows of kA with one of kB in between, so the merge cannot rely on a chart's rows being
    // adjacent.
    std::vector<UpdateRecord> records = {update(kA, 1, 4, 50, 40, 0, 300), update(kB, 2, 3, 9, 8, 1, 400),
                                         update(kA, 4, 5, 40, 35, 2, 500), update(kA, 5, 6, 35, 30, 0, 600)};
    // The lowest old score sits in the middle row and the highest new one in the last. Taking the
    // old score from the first row would give 1000 instead of the expected 900.
    records[2].oldScore = 900;
    records[3].score = 1300;
    const std::vector<UpdateRecord> merged = mergeUpdates(updateLogOf(records));
    ASSERT_EQ(merged.size(), 2u);
    const UpdateRecord& a = merged[0];
    EXPECT_EQ(a.chartHash, kA);
    EXPECT_EQ(a.oldClear, 1);
    EXPECT_EQ(a.clear, 6);
    EXPECT_EQ(a.oldBp, 50);
    EXPECT_EQ(a.bp, 30);
    EXPECT_EQ(a.oldScore, 900);
    EXPECT_EQ(a.score, 1300);
    // Mode and date are those of the first row: the 2 of the middle row and the later dates 500
    // and 600 are dropped.
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.date, 300);
    // Charts come out in the order in which they first appear.
    EXPECT_EQ(merged[1].chartHash, kB);
}

TEST(BuildReportEntries, KeysChartsByMd5AndCoursesByTheirHash) {
    // The course update has mode 10010 and is filed under its own hash, although its song row has
    // "ccdd" in the MD5 field. The chart has mode 2 and is filed under its MD5 "aa".
    const ReportMap entries = buildReportEntries(
        {update(kA, 1, 4, 50, 40, 2), update(kCourse, 0, 5, 2147483647, 90, 10010)},
        {song(kA, "aa", "Rock & Roll", "[ANOTHER]", 1200), song(kCourse, "ccdd", "Satellite sl5", "", 4000)});
    ASSERT_EQ(entries.size(), 2u);
    const ReportEntry& chart = entries.at("aa");
    EXPECT_EQ(chart.title, "Rock & Roll [ANOTHER]");
    // No levels yet: the entries get them in fetchDelta, which has the difficulty tables.
    EXPECT_TRUE(chart.levels.empty());
    EXPECT_EQ(chart.oldClear, 1);
    EXPECT_EQ(chart.clear, 4);
    EXPECT_EQ(chart.oldBp, 50);
    EXPECT_EQ(chart.bp, 40);
    EXPECT_EQ(chart.oldScore, 1000);
    EXPECT_EQ(chart.score, 1100);
    EXPECT_EQ(chart.notes, 1200);
    EXPECT_EQ(chart.mode, 2);
    const ReportEntry& course = entries.at(kCourse);
    EXPECT_EQ(course.title, "Satellite sl5");
    EXPECT_EQ(course.mode, 10010);
    EXPECT_EQ(course.notes, 4000);
}

TEST(BuildReportEntries, LeavesOutWhatItCannotKeyAndCountsChartsWithoutData) {
    CapturedLog log;
    const std::string noMd5 = fakeHash(5);
    // Of four updates one becomes an entry. noMd5 has a song but no key and gets a warning of its
    // own; kB and fakeHash(6) have no song row, and these two make up the count of skipped scores.
    // Two rows share the hash of kA, and the later one wins.
    const ReportMap entries =
        buildReportEntries({update(kA, 1, 4, 50, 40), update(noMd5, 1, 4, 50, 40), update(kB, 1, 4, 50, 40),
                            update(fakeHash(6), 1, 4, 50, 40)},
                           {song(kA, "old", "Earlier row"), song(kA, "aa", "Later row"),
                            song(noMd5, "", "No MD5", "[HYPER]"), song("", "ee", "Title", "Sub")});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("aa").title, "Later row");
    // Here title and subtitle are run together without a space, unlike in the warning below.
    EXPECT_TRUE(log.contains("[WARN] No sha256 in TitleSub (@songdata.db)\n"));
    EXPECT_TRUE(log.contains("[WARN] Empty MD5 for song: No MD5 [HYPER]\n"));
    EXPECT_TRUE(log.contains("[WARN] 2 score(s) skipped (not found in songdata.db).\n"));
}

TEST(BuildTimeline, ListsEveryPlayWithChartDataInOrderWithItsDate) {
    CapturedLog log;
    // Two of the five plays drop out, one without a song row and one whose song has no MD5. Both
    // plays of kA stay, since the timeline does not merge.
    const UpdateView timeline = buildTimeline(
        updateLogOf({update(kA, 1, 4, 50, 40, 0, 100), update(fakeHash(6), 1, 4, 50, 40, 0, 150),
                     update(kCourse, 0, 4, 9, 8, 10000, 200), update(kB, 1, 4, 50, 40, 0, 250),
                     update(kA, 4, 5, 40, 35, 0, 300)}),
        {song(kA, "aa", "A"), song(kB, "", "No MD5"), song(kCourse, "ccdd", "Dan")});
    std::vector<std::string> items;
    for (const UpdatePlay& item : timeline.items) {
        // `chart` is an index into the timeline's own list of songs, so an item can be read only
        // together with its view.
        const SongInfo& song = timeline.songs[item.chart];
        items.push_back(reportKeyOf(item.mode, song).substr(0, 8) + " " + song.title + " " +
                        std::to_string(item.date) + " " + std::to_string(item.clear));
    }
    EXPECT_EQ(items,
              (std::vector<std::string>{"aa A 100 4", kCourse.substr(0, 8) + " Dan 200 4", "aa A 300 5"}));
    // The gaps that buildReportEntries warns about are passed over silently here, so that a run
    // with both does not report them twice.
    EXPECT_EQ(log.text(), "");
}

namespace {

// Runs fetchDelta on files in a temporary folder. A test adds rows to the score log, may change
// `backend`, `period` or `withTimeline`, fetches, and reads the results from `entries`, `names`
// and `timeline`.
class FetchDeltaTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        writeFileBytes(
            tableFile,
            gzipBytes(
                R"({"name": "発狂BMS難易度表", "folder": [{"name": "★3", "songs": [{"md5": "aa"}]}]})"));
        // The songs "cc" and "dd" are the two halves of kCourse. Their MD5s joined give "ccdd",
        // the key under which the course cache holds the title 発狂初段.
        runSql(install.songData, songSql(kA, "aa", "Rock & Roll <Remix>", "[ANOTHER]", 1200) +
                                     songSql(kB, "bb", "桜の詩", "", 800) + songSql(fakeHash(3), "cc", "C") +
                                     songSql(fakeHash(4), "dd", "D"));
        writeCourseCache({{"ccdd", "発狂初段"}});
    }
    // The delta of the player whose score log is `scoreLog`, labelled from `tables`.
    FetchStatus fetchFrom(const std::filesystem::path& scoreLog, const std::filesystem::path& songDb,
                          const std::vector<DifficultyTable>& tables) {
        const PlayerBackend& player = playerBackend(backend);
        TableLevels levels = tableLevelsOf(player, tables, songDb);
        KnownCharts known;
        const FetchStatus status = fetchDelta(player, {scoreLog.parent_path(), scoreLog, songDb},
                                              withTimeline, period, levels, known, entries, timeline);
        // Kept because `levels` ends with this call, while the entries hold only level ids that
        // mean nothing without these names.
        names = levels.names();
        return status;
    }
    void fetch() { fetchFrom(install.scoreLog, install.songData, {{"発狂BMS難易度表", tableFile.string()}}); }

    // Takes in the small dates the tests use, such as 100 to 500; a play at 20'000 lies past its
    // end.
    Period period{ReferenceMode::Range, 0, 0, 10'000};
    Backend backend = Backend::beatoraja;
    bool withTimeline = true;

    // The message of the UserError that stopped the fetch. The text for a fetch that went through
    // matches no expected message, and an exception of another type escapes and fails the test.
    std::string failureOf() {
        try {
            fetch();
        } catch (const UserError& error) {
            return error.what();
        }
        return "no failure";
    }

    // Declared before `install` and `tableFile`, whose paths depend on the working folder it sets.
    ScopedWorkingFolder folder;
    CapturedLog log;
    BeatorajaInstall install;
    std::filesystem::path tableFile = std::filesystem::absolute("beatoraja/table/insane.bmt");
    ReportMap entries;
    LevelNames names;  // what the entries' level ids stand for
    UpdateView timeline;
};

}  // namespace

TEST_F(FetchDeltaTest, TurnsThePeriodsPlaysIntoLabelledEntriesAndTimelineItems) {
    // Five rows: kA twice, kB, the course and a hash without song data. Merging kA leaves a delta
    // of 4, and dropping the unknown hash leaves 3 entries and 1 skipped score. The timeline keeps
    // 4 plays, as kA counts twice there.
    runSql(install.scoreLog, logSql({kA, 100}) + logSql({kB, 200}) + logSql({kCourse, 300, 10010}) +
                                 logSql({fakeHash(9), 400}) + logSql({kA, 500}));
    // The status is false when the fetch succeeds.
    EXPECT_FALSE(fetchFrom(install.scoreLog, install.songData, {{"発狂BMS難易度表", tableFile.string()}}));

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at("aa").title, "Rock & Roll <Remix> [ANOTHER]");
    EXPECT_EQ(labelsOf(names, entries.at("aa").levels), (std::vector<std::string>{"★3"}));
    // A chart found in no table gets one empty label rather than an empty list.
    EXPECT_EQ(labelsOf(names, entries.at("bb").levels), (std::vector<std::string>{""}));
    EXPECT_EQ(entries.at(kCourse).title, "発狂初段");
    std::vector<std::string> items;
    for (const UpdatePlay& item : timeline.items)
        items.push_back(reportKeyOf(item.mode, timeline.songs[item.chart]).substr(0, 4) + std::to_string(item.date));
    // Keys are cut to four characters to shorten the course hash; "aa" and "bb" are shorter and
    // stay whole.
    EXPECT_EQ(items, (std::vector<std::string>{"aa100", "bb200", kCourse.substr(0, 4) + "300", "aa500"}));
    EXPECT_TRUE(log.contains("\n[INFO] Start fetching delta\n"));
    EXPECT_TRUE(log.contains("[INFO] Delta count: 4\n"));
    EXPECT_TRUE(log.contains("[WARN] 1 score(s) skipped (not found in songdata.db).\n"));
    EXPECT_TRUE(log.contains("[INFO] Fetching delta finished\n"));
}

TEST_F(FetchDeltaTest, WithoutTheUpdateTimelineOnlyTheMapIsFilled) {
    withTimeline = false;
    runSql(install.scoreLog, logSql({kA, 100}));
    fetch();
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(timeline.items.empty());
}

TEST_F(FetchDeltaTest, AnEmptyPeriodLeavesEverythingEmptyAndMatchesNoLevels) {
    runSql(install.scoreLog, logSql({kA, 20'000}));
    fetch();
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(timeline.items.empty());
    EXPECT_TRUE(log.contains("[WARN] Delta is empty\n"));
    // With nothing to label, the difficulty tables are not even matched.
    EXPECT_FALSE(log.contains("[INFO] Start fetching difficulty from tables"));
}

TEST_F(FetchDeltaTest, AMissingDatabaseStopsWithItsMessage) {
    struct Case {
        const char* name;
        Backend backend;
        std::filesystem::path missing;
        std::string message;
    } cases[] = {
        {"beatoraja score log", Backend::beatoraja, install.scoreLog,
         "scorelog.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n"},
        {"beatoraja song data", Backend::beatoraja, install.songData,
         "songdata.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n"},
        {"BMZ score database", Backend::BMZ, install.scoreLog,
         "score.db が見つかりません。BMZのプロファイルフォルダの設定を確認してください。\n"},
        {"BMZ library", Backend::BMZ, install.songData,
         "library.db "
         "が見つかりません。BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)を指定してください。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = c.backend;
        const std::string kept = readFileBytes(c.missing);
        std::filesystem::remove(c.missing);
        EXPECT_EQ(failureOf(), c.message + c.missing.string());
        // Restored so that the next case misses one file only.
        writeFileBytes(c.missing, kept);
    }
}

TEST_F(FetchDeltaTest, AnUnreadableDatabaseStopsWithItsMessageAndTheStatus) {
    struct Case {
        const char* name;
        Backend backend;
        std::filesystem::path broken;
        std::string message;
        const char* logLine;
    } cases[] = {
        {"beatoraja score log", Backend::beatoraja, install.scoreLog,
         "scorelog.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n",
         "[FATAL] score log fetch failed: Input/output error\n"},
        {"beatoraja song data", Backend::beatoraja, install.songData,
         "songdata.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n",
         "[FATAL] song data fetch failed: Input/output error\n"},
        {"BMZ score database", Backend::BMZ, install.scoreLog,
         "score.db "
         "の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行してください。\n",
         "[FATAL] score log fetch failed: Input/output error\n"},
    };
    // Gives the song data case a play whose chart has to be looked up.
    runSql(install.scoreLog, logSql({kA, 100}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = c.backend;
        const std::string kept = readFileBytes(c.broken);
        // The file exists, so the check for a missing database passes and the failure comes from
        // SQLite, which rejects the content.
        writeFileBytes(c.broken,
                       "not a database, just text that is long enough to be read as a header......");
        // A fresh capture for each case, so that a log line from an earlier one cannot satisfy the
        // check.
        CapturedLog caseLog;
        EXPECT_EQ(failureOf(), c.message + c.broken.string() + "\n(Input/output error)");
        EXPECT_TRUE(caseLog.contains(c.logLine)) << caseLog.text();
        writeFileBytes(c.broken, kept);
    }
}

TEST_F(FetchDeltaTest, AScoreLogLockedPastTheBusyTimeOutStopsWithTheReadMessage) {
    runSql(install.scoreLog, logSql({kA, 100}));
    period.mode = ReferenceMode::Midnight;
    SqliteConnection writer;
    ASSERT_EQ(openSqlite(install.scoreLog, OpenMode::ReadWrite, writer), 0);
    // The exclusive lock lasts until `writer` closes at the end of the test, so the fetch cannot
    // outwait it.
    ASSERT_EQ(executeSqlite(writer.get(), "BEGIN EXCLUSIVE;"), 0);
    const auto start = std::chrono::steady_clock::now();
    // A lock gives a different status from a damaged file: "Resource temporarily unavailable"
    // instead of "Input/output error".
    EXPECT_EQ(
        failureOf(),
        "scorelog.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n" +
            install.scoreLog.string() + "\n(Resource temporarily unavailable)");
    // Shows that the read waited for the lock instead of giving up at once; the 100 ms are slack
    // for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBusyTimeoutMs - 100));
    EXPECT_TRUE(log.contains("ビジー状態: database is locked\n")) << log.text();
}

TEST_F(FetchDeltaTest, ABmzLibraryThatCannotBeReadStopsWithItsMessage) {
    backend = Backend::BMZ;
    const std::filesystem::path scoreDb = std::filesystem::absolute("profile/score.db");
    const std::filesystem::path libraryDb = std::filesystem::absolute("library.db");
    std::filesystem::create_directories(scoreDb.parent_path());
    // BMZ's song data is reached only after its score log has been read, so this case needs a
    // valid score.db with a play in the period. That is why it stands apart from the cases above.
    runSql(scoreDb, std::string(kBmzScoreSchema) + bmzPlaySql({kA, 100}));
    writeFileBytes(libraryDb, "not a database, just text that is long enough to be read as a header......");
    try {
        // Without tables, labelling has no part in the failure.
        fetchFrom(scoreDb, libraryDb, {});
        // Without this line a fetch that did not throw would pass the message check unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "library.db "
                  "の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行してくだ"
                  "さい。\n" +
                      libraryDb.string() + "\n(Input/output error)");
    }
    EXPECT_TRUE(log.contains("[FATAL] song data fetch failed: Input/output error\n")) << log.text();
}
