/*
 * Checks how the hashes of played charts are turned into song information from songdata.db, and
 * how courses are put together from their charts. A record holds either one hash or several joined
 * ones with a course mode; the look-up returns rows for the single charts and one combined row per
 * course, named from the course cache. The main fixture runs twice, with and without an index on
 * sha256, and expects the same songs both times. Its lookUp() describes the results as sorted
 * texts, so the order of rows does not matter. A second fixture covers databases that fail.
 */
#include "sources/beatoraja/song_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/warnings.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "sources/sqlite_handle.h"
#include "support/captured_log.h"
#include "support/working_folder.h"
#include "tables/course_cache.h"

namespace {

// Sets the two fields these look-ups are tested with and leaves the rest at their defaults. Tests
// with a course pass joined hashes and a mode from 10000 up.
UpdateRecord recordOf(const std::string& hash, std::int32_t mode = 0) {
    UpdateRecord record;
    record.chartHash = hash;
    record.mode = mode;
    return record;
}

std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// For a course, the hash shown is the start of the joined hashes, so it is that of the first
// chart, even if that chart was not found.
std::string describe(const SongInfo& song) {
    return song.sha256.substr(0, 8) + "|" + song.md5 + "|" + song.title + "|" + song.subtitle + "|" +
           std::to_string(song.notes);
}

class SongLookupTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { takeWarnings(); }

    std::vector<std::string> lookUp(const std::vector<UpdateRecord>& records, FetchStatus* status = nullptr,
                                    KnownCharts* known = nullptr) {
        std::vector<SongInfo> songs;
        // Passing known charts selects the overload that carries results from one look-up to the
        // next; without them each call starts afresh.
        const FetchStatus result = known != nullptr ? lookUpSongs(install.songData, records, *known, songs)
                                                    : lookUpSongs(install.songData, records, songs);
        if (status != nullptr) *status = result;
        std::vector<std::string> described;
        for (const SongInfo& song : songs) described.push_back(describe(song));
        std::sort(described.begin(), described.end());
        return described;
    }

    ScopedWorkingFolder folder;
    CapturedLog log;
    // The test parameter decides whether the song table gets its sha256 index.
    BeatorajaInstall install{GetParam()};
    const std::string a = fakeHash(1), b = fakeHash(2), c = fakeHash(3), missing = fakeHash(4);
};

}  // namespace

// Chart a is asked for twice and returned once, while b lies in two folders and gives two rows.
// Chart c has no subtitle or note count and reads as empty and 0. A hash without a song gives no
// row and no error.
TEST_P(SongLookupTest, ChartsAreFoundByHashOncePerSongRow) {
    runSql(install.songData, songSql(a, "aa", "Rock & Roll <Remix>", "[ANOTHER]", 1200) +
                                 songSql(b, "bb", "桜の詩", "", 800, "D:/BMS/one/b.bms") +
                                 songSql(b, "bb", "桜の詩", "", 800, "E:/BMS/copy/b.bms") +
                                 "INSERT INTO song (md5, sha256, title, path) VALUES ('cc', '" + c +
                                 "', 'C', 'c');");
    FetchStatus status;
    const std::vector<std::string> songs =
        lookUp({recordOf(a), recordOf(a, 1), recordOf(b), recordOf(c), recordOf(missing)}, &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(songs, sorted({
                         a.substr(0, 8) + "|aa|Rock & Roll <Remix>|[ANOTHER]|1200",
                         b.substr(0, 8) + "|bb|桜の詩||800",
                         b.substr(0, 8) + "|bb|桜の詩||800",
                         c.substr(0, 8) + "|cc|C||0",
                     }));
    EXPECT_TRUE(log.contains("[INFO] Start fetching data from songdata.db (TEMP TABLE mode)\n"));
}

TEST_P(SongLookupTest, ManyChartsAreReadInPartsWithTheSameRows) {
    // Enough charts for every part a machine may share the look-up out in; every fifth lies in two
    // folders and every seventh is missing, so that each part has both.
    constexpr int kCharts = 4 * 2048 + 5;
    // One transaction around all inserts, since SQLite would otherwise commit each of the
    // thousands of rows separately.
    std::string rows = "BEGIN;";
    std::vector<UpdateRecord> records;
    std::vector<std::string> expected;
    for (int i = 0; i < kCharts; ++i) {
        const std::string hash = fakeHash(100 + i);
        const std::string number = std::to_string(i);
        records.push_back(recordOf(hash));
        // The record was added before this point, so the chart is asked for although it has no
        // row. Number 5 gets two rows, 7 none, and 35 none either, because this check comes first.
        if (i % 7 == 0) continue;
        const std::string row = hash.substr(0, 8) + "|m" + number + "|t" + number + "||" + number;
        rows += songSql(hash, "m" + number, "t" + number, "", i, "one/" + number);
        expected.push_back(row);
        if (i % 5 == 0) {
            rows += songSql(hash, "m" + number, "t" + number, "", i, "two/" + number);
            expected.push_back(row);
        }
    }
    runSql(install.songData, rows + "COMMIT;");
    FetchStatus status;
    EXPECT_EQ(lookUp(records, &status), sorted(expected));
    EXPECT_FALSE(status);
}

// A course joins the md5 values of its charts in order and adds up their notes. With the middle
// chart not found, a and c give "aacc" and 1000 + 300 = 1300. The cache is matched by exact case,
// so the entry "AABB" does not name "aabb". If no chart is found, the md5 is empty and the notes
// are 0. Charts b and c get no rows of their own, as they are asked for only within courses.
TEST_P(SongLookupTest, CoursesAreChainedFromTheirChartsAndNamedFromTheCache) {
    runSql(install.songData,
           songSql(a, "aa", "A", "", 1000) + songSql(b, "bb", "B", "", 700) + songSql(c, "cc", "C", "", 300));
    writeCourseCache(
        {{"aacc", "Satellite Skill Analyzer sl5"}, {"bbaacc", "発狂初段"}, {"AABB", "Upper case"}});
    const std::string withMissingMiddle = a + missing + c;
    const std::string threeCharts = b + a + c;
    const std::string upperCaseChain = a + b;
    const std::string nothingFound = missing + missing;
    const std::vector<std::string> songs = lookUp({
        recordOf(withMissingMiddle, 10000),
        recordOf(threeCharts, 10010),  // a dan played MIRROR is a course all the same
        recordOf(upperCaseChain, 10002),
        recordOf(nothingFound, 10001),
        recordOf(a),
    });
    EXPECT_EQ(songs, sorted({
                         a.substr(0, 8) + "|aa|A||1000",
                         a.substr(0, 8) + "|aabb|Unknown Course||1700",
                         a.substr(0, 8) + "|aacc|Satellite Skill Analyzer sl5||1300",
                         b.substr(0, 8) + "|bbaacc|発狂初段||2000",
                         missing.substr(0, 8) + "||Unknown Course||0",
                     }));
}

// The two copies of a must not both enter the course: the notes are 1000 + 700 = 1700, not 2700,
// and the md5 is "aabb", not "aaaabb".
TEST_P(SongLookupTest, ACourseChartInSeveralFoldersCountsOnce) {
    runSql(install.songData, songSql(a, "aa", "A", "", 1000, "one") + songSql(a, "aa", "A", "", 1000, "two") +
                                 songSql(b, "bb", "B", "", 700));
    EXPECT_EQ(lookUp({recordOf(a + b, 10000)}), sorted({a.substr(0, 8) + "|aabb|Unknown Course||1700"}));
}

// The sum would be 4294967294, which does not fit a signed 32-bit count, so it is held at
// 2147483647.
TEST_P(SongLookupTest, CourseNoteCountsStopAtThe32BitLimit) {
    runSql(install.songData, songSql(a, "aa", "A", "", 2147483647) + songSql(b, "bb", "B", "", 2147483647));
    EXPECT_EQ(lookUp({recordOf(a + b, 10000)}), sorted({a.substr(0, 8) + "|aabb|Unknown Course||2147483647"}));
}

TEST_P(SongLookupTest, ChartsAreProbedByIndexWhenThereIsOneAndScannedOnceOtherwiseThenReadByRowId) {
    SqliteConnection db;
    ASSERT_EQ(openSqlite(install.songData, OpenMode::ReadOnly, db), SQLITE_OK);
    // The look-up statement refers to this temporary table, so it has to exist before the
    // statement can be prepared. SQLite permits temporary tables on a read-only connection.
    ASSERT_EQ(executeSqlite(db.get(), "CREATE TEMP TABLE temp_search_hashes (sha256 TEXT PRIMARY KEY);"),
              SQLITE_OK);
    SqliteStatement plan;
    ASSERT_EQ(prepareSqlite(db.get(), std::string("EXPLAIN QUERY PLAN ") + kSongLookupSql, plan), SQLITE_OK);
    // Column 3 of EXPLAIN QUERY PLAN is the readable description of a step. Its wording belongs to
    // SQLite and may change with the library, which would fail this test without a change in the
    // query.
    std::string steps;
    while (sqlite3_step(plan.get()) == SQLITE_ROW) steps += columnText(plan.get(), 3) + "\n";
    // The index holds all the inner search needs, so songs are read just for the matches. Without
    // it the table is scanned once, instead of once per hash.
    const std::string found =
        GetParam() ? "SEARCH song USING COVERING INDEX idx_song_sha256 (sha256=?)\n" : "SCAN song\n";
    EXPECT_EQ(steps, "SEARCH song USING INTEGER PRIMARY KEY (rowid=?)\nLIST SUBQUERY 2\n" + found +
                         "USING INDEX sqlite_autoindex_temp_search_hashes_1 FOR IN-OPERATOR\n");
}

TEST_P(SongLookupTest, ALaterLookupOfTheRunReadsOnlyChartsNotKnownYet) {
    runSql(install.songData, songSql(a, "aa", "A", "", 1000, "one") +
                                 songSql(a, "aa2", "A", "", 1000, "two") + songSql(b, "bb", "B", "", 700));
    KnownCharts known;
    EXPECT_EQ(lookUp({recordOf(a), recordOf(missing)}, nullptr, &known),
              sorted({a.substr(0, 8) + "|aa|A||1000", a.substr(0, 8) + "|aa2|A||1000"}));
    // Changes both known answers behind the look-up's back: a is renamed and the absent chart
    // appears. The second result must show neither, which proves that they were not read again.
    runSql(install.songData, "UPDATE song SET title = 'Renamed';" + songSql(missing, "dd", "D", "", 5));
    // The chart found and the one found missing stay as first read; the course's second chart is new.
    EXPECT_EQ(lookUp({recordOf(a), recordOf(missing), recordOf(a + b, 10000)}, nullptr, &known),
              sorted({a.substr(0, 8) + "|aa|A||1000", a.substr(0, 8) + "|aa2|A||1000",
                      a.substr(0, 8) + "|aabb|Unknown Course||1700"}));
}

// The generator names the two runs Indexed and Unindexed in the test output.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutSha256Index, SongLookupTest, ::testing::Bool(),
                         [](const auto& parameter) { return parameter.param ? "Indexed" : "Unindexed"; });

class SongLookupFailureTest : public ::testing::Test {
protected:
    FetchStatus lookUp(const std::filesystem::path& database) {
        std::vector<SongInfo> songs;
        // Asks for a single chart and a course together, so a failure has to end both kinds of
        // look-up.
        return lookUpSongs(database, {recordOf(fakeHash(1)), recordOf(fakeHash(2) + fakeHash(3), 10000)},
                           songs);
    }

    ScopedWorkingFolder folder;
    CapturedLog log;
};

TEST_F(SongLookupFailureTest, AMissingDatabaseFailsWithoutBeingCreated) {
    EXPECT_EQ(lookUp("songdata.db").value(), 5);
    EXPECT_TRUE(log.contains("[ERROR] Database open error in songdata_path: unable to open database file\n"));
    EXPECT_FALSE(std::filesystem::exists("songdata.db"));
}

// The file opens normally here, so the failure comes when the statement is prepared and is logged
// differently from a failed open.
TEST_F(SongLookupFailureTest, ADatabaseWithoutSongTableFailsAtTheLookup) {
    runSql("songdata.db", "CREATE TABLE folder (path TEXT);");
    EXPECT_EQ(lookUp("songdata.db").value(), 5);
    EXPECT_TRUE(
        log.contains("[ERROR] SQL prepare error in songdata.db: no such table: song\n"
                     "SQLエラー: no such table: song\n"))
        << log.text();
}

// The first song is complete before the second one's title fails, so it is returned along with
// status 5. The course contains both charts; resolving it from the one that was read would give a
// row with too few notes, so no course row may appear.
TEST_F(SongLookupFailureTest, AFailingStepKeepsTheChartsFoundAndResolvesNoCourse) {
    // The second song's title, a generated column added after the rows, overflows when it is read,
    // which fails that step.
    runSql("songdata.db", "CREATE TABLE song (n INTEGER, sha256 TEXT, md5 TEXT, subtitle TEXT, notes INTEGER);"
                          "INSERT INTO song VALUES (1, '" +
                              fakeHash(1) + "', 'md5', '', 5), (2, '" + fakeHash(2) +
                              "', 'md5', '', 5);"
                              "ALTER TABLE song ADD COLUMN title TEXT GENERATED ALWAYS AS "
                              "(CASE n WHEN 2 THEN abs(-9223372036854775807 - 1) ELSE 'T' END) VIRTUAL;");
    std::vector<SongInfo> songs;
    const FetchStatus status = lookUpSongs(
        "songdata.db", {recordOf(fakeHash(1)), recordOf(fakeHash(2) + fakeHash(1), 10000)}, songs);
    EXPECT_EQ(status.value(), 5);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].sha256, fakeHash(1));
    EXPECT_TRUE(log.contains("[ERROR] SQL step error: integer overflow\nSQLエラー: integer overflow\n"))
        << log.text();
}
