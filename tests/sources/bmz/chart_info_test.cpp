/*
 * Checks how play records are turned into song details from two SQLite files: charts come from
 * library.db and courses from score.db. The fixture writes both files before each test, with two
 * known charts in the library. The tests then call lookUpBmzSongs, which answers whole records, or
 * lookUpLibraryCharts, which answers bare hashes and returns the store that holds them. A
 * KnownCharts handed from call to call carries answers over, so one test renames and then deletes
 * the library between lookups to see what is still read from it.
 */
#include "sources/bmz/chart_info.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/warnings.h"
#include "sources/bmz/library_charts.h"
#include "sources/sqlite_handle.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

UpdateRecord chart(const std::string& hash) {
    UpdateRecord record;
    record.chartHash = hash;
    record.mode = 0;
    return record;
}

// The prefix belongs to the record's key and stays in the result: dan1 comes back as
// "course:dan1", though its score.db row is inserted as plain dan1.
UpdateRecord course(const std::string& hash) {
    UpdateRecord record;
    record.chartHash = "course:" + hash;
    record.mode = 10000;
    return record;
}

class BmzChartInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Warnings outlive a single test, so leftovers are taken and dropped here; the tests
        // compare the whole list.
        takeWarnings();
        runSql("score.db", kBmzScoreSchema);
        // kA gets an MD5 in capitals and a title with non-ASCII and markup characters, to show
        // that the first is lower-cased and the second passes through unchanged.
        runSql("library.db", std::string(kBmzLibrarySchema) +
                                 bmzChartSql(kA, "ABCDEF0123", "曲 & <名>", "[SPA]", 1500, 120000) +
                                 bmzChartSql(kB, "00ff", "B", "", 800, 90000));
    }

    // Members are built in this order and destroyed in reverse, so the folder is there before the
    // log and goes after it.
    ScopedWorkingFolder folder;
    CapturedLog log;
    const std::string kA = std::string(64, 'a');
    const std::string kB = std::string(64, 'b');
};

}  // namespace

// Eight records give five songs: kA counts once for its three records, the hash of c's gives none,
// and the charts come before the courses.
TEST_F(BmzChartInfoTest, OneLookupPerDistinctChartWithLowerCaseMd5) {
    // The last number of each row comes back halved as the note count: 4000 gives 2000, and the
    // odd 2001 is rounded down to 1000.
    runSql("score.db", bmzCoursePlaySql({"dan1", "", 100, "Easy", 0, 0, 4000}) +
                           bmzCoursePlaySql({"dan1", "Old name", 50, "Easy", 0, 0, 4000}) +
                           bmzCoursePlaySql({"dan2", "★10 段位", 100, "Easy", 0, 0, 2001}));
    std::vector<SongInfo> songs;
    const std::vector<UpdateRecord> records = {chart(kA), course("dan1"), chart(kA), chart(std::string(64, 'c')),
                                               chart(kB), course("dan2"), course("dan3"), chart(kA)};
    ASSERT_EQ(lookUpBmzSongs("score.db", "library.db", records, songs), fetchSuccess());
    ASSERT_EQ(songs.size(), 5u);
    EXPECT_EQ(songs[0].sha256, kA);
    EXPECT_EQ(songs[0].md5, "abcdef0123");
    EXPECT_EQ(songs[0].title, "曲 & <名>");
    EXPECT_EQ(songs[0].notes, 1500);
    EXPECT_EQ(songs[1].sha256, kB);
    // The latest row of dan1 has an empty title.
    EXPECT_EQ(songs[2].title, "Unknown Course");
    EXPECT_EQ(songs[2].notes, 2000);
    EXPECT_EQ(songs[2].sha256, "course:dan1");
    EXPECT_EQ(songs[3].title, "★10 段位");
    EXPECT_EQ(songs[3].notes, 1000);
    // dan3 has no row in score.db. It is still answered, with the fallback title and -1 for an
    // unknown note count.
    EXPECT_EQ(songs[4].title, "Unknown Course");
    EXPECT_EQ(songs[4].notes, -1);
    EXPECT_TRUE(log.contains("[WARN] 1 chart(s) not found in library.db (deleted or not scanned).\n"));
    EXPECT_TRUE(takeWarnings().empty());
}

// A try at opening the deleted library would leave "DB not found" in the log, so its absence shows
// that the file was not needed.
TEST_F(BmzChartInfoTest, CoursesAloneNeverOpenTheLibrary) {
    std::filesystem::remove("library.db");
    std::vector<SongInfo> songs;
    ASSERT_EQ(lookUpBmzSongs("score.db", "library.db", {course("dan1")}, songs), fetchSuccess());
    EXPECT_EQ(songs.size(), 1u);
    EXPECT_FALSE(log.contains("DB not found"));
}

// The order matters here: songs stays empty although score.db is present and could have answered
// for dan1.
TEST_F(BmzChartInfoTest, MissingLibraryFailsBeforeTheCourses) {
    std::filesystem::remove("library.db");
    std::vector<SongInfo> songs;
    EXPECT_EQ(lookUpBmzSongs("score.db", "library.db", {chart(kA), course("dan1")}, songs), fetchFailure());
    EXPECT_TRUE(songs.empty());
}

// Losing score.db costs only the course names, so the lookup keeps its chart and warns, whereas a
// missing library.db makes it fail.
TEST_F(BmzChartInfoTest, UnreadableCourseTableWarnsAndStillSucceeds) {
    std::filesystem::remove("score.db");
    std::vector<SongInfo> songs;
    ASSERT_EQ(lookUpBmzSongs("score.db", "library.db", {chart(kA), course("dan1")}, songs), fetchSuccess());
    EXPECT_EQ(songs.size(), 1u);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{"段位・コースの名前を score.db から取得できませんでした。"});
}

TEST_F(BmzChartInfoTest, ChartsTheRunKnowsAreAnsweredWithoutReadingTheLibraryAgain) {
    KnownCharts known;
    const std::string missing(64, 'c');
    std::vector<SongInfo> first;
    ASSERT_EQ(lookUpBmzSongs("score.db", "library.db", {chart(kA), chart(missing)}, known, first),
              fetchSuccess());
    // Renames both charts in the file. The old title of kA can then only come from known, while
    // kB, asked for here for the first time, shows the new one.
    runSql("library.db", "UPDATE charts SET title = 'Renamed';");
    std::vector<SongInfo> second;
    ASSERT_EQ(lookUpBmzSongs("score.db", "library.db", {chart(kB), chart(missing), chart(kA)}, known, second),
              fetchSuccess());
    // kA comes first although kB stands before it in the records, so results do not follow the
    // order of the request.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].title, "曲 & <名>");
    EXPECT_EQ(second[1].title, "Renamed");
    // The chart library.db lacks is counted at every lookup, as it was before it was known.
    const std::string warning = "[WARN] 1 chart(s) not found in library.db (deleted or not scanned).\n";
    const std::string text = log.text();
    // The inner search finds the first copy and the outer one starts a character later, so only a
    // second copy passes. With no copy at all, npos + 1 wraps to 0 and the outer search fails as
    // well.
    EXPECT_NE(text.find(warning, text.find(warning) + 1), std::string::npos) << text;

    std::filesystem::remove("library.db");
    std::vector<SongInfo> third;
    EXPECT_EQ(lookUpBmzSongs("score.db", "library.db", {chart(kA), chart(kB)}, known, third), fetchSuccess());
    EXPECT_EQ(third.size(), 2u);
    EXPECT_FALSE(log.contains("DB not found"));
}

TEST_F(BmzChartInfoTest, ALibraryWithoutChartLengthsStillGivesChartDataButNotLengths) {
    std::filesystem::remove("library.db");
    // Built by hand instead of from kBmzLibrarySchema, so that length_ms is absent while the other
    // chart columns are there.
    runSql("library.db",
           "CREATE TABLE charts (sha256 TEXT, md5 TEXT, title TEXT, subtitle TEXT, total_notes INTEGER);"
           "INSERT INTO charts VALUES ('" +
               kA + "', 'AA', 'A', '', 700);");
    KnownCharts known;
    KnownCharts local;
    const std::vector<std::string_view> hashes = {kA};
    EXPECT_EQ(lookUpLibraryCharts("library.db", hashes, ChartColumns::Length, known, local), nullptr);
    EXPECT_TRUE(
        log.contains("[ERROR] SQL prepare error: no such column: length_ms\n"
                     "  SQL: SELECT length_ms FROM charts WHERE sha256 = ?1 LIMIT 1;\n"))
        << log.text();
    // The returned pointer tells which store holds the answers. Here it is local and known stays
    // without the chart, whereas the full table in the next test fills known.
    const KnownCharts* charts = lookUpLibraryCharts("library.db", hashes, ChartColumns::Data, known, local);
    ASSERT_EQ(charts, &local);
    ASSERT_EQ(charts->find(kA)->rows.size(), 1u);
    EXPECT_EQ(charts->find(kA)->rows[0].md5, "aa");
    EXPECT_EQ(known.find(kA), nullptr);
}

TEST_F(BmzChartInfoTest, ManyChartsAreLookedUpInPartsWithTheSameAnswers) {
    // Enough charts for every part a machine may share the probes out in; every third is missing,
    // so that missing charts fall into each part.
    constexpr int kCharts = 4 * 2048 + 7;
    std::vector<std::string> hashes;
    // One transaction holds all the inserts; otherwise SQLite would commit thousands of rows one
    // by one, which is far slower.
    std::string rows = "BEGIN;";
    for (int i = 0; i < kCharts; ++i) {
        // The number is padded with zeros to 64 digits, the length of a SHA-256 in hex, plus one
        // byte for the terminator.
        char hash[65];
        std::snprintf(hash, sizeof hash, "%064d", i);
        hashes.emplace_back(hash);
        const std::string number = std::to_string(i);
        if (i % 3 != 0) rows += bmzChartSql(hash, std::string("MD").append(number), number, "", i, 10 * i);
    }
    // Hashes a damaged score.db may name: they must be found as they are written, however the
    // look-up passes them on.
    for (const std::string& odd : {std::string("quote\" and \\ back"), std::string("tab\tand\x01"),
                                  std::string("\xff\xfe not UTF-8")}) {
        hashes.push_back(odd);
        SqliteConnection db;
        ASSERT_EQ(openSqlite("library.db", OpenMode::ReadWrite, db), SQLITE_OK);
        SqliteStatement insert;
        ASSERT_EQ(prepareSqlite(db.get(), "INSERT INTO charts (sha256, md5, title, total_notes, length_ms) "
                                          "VALUES (?1, 'ODD', 'odd', 7, 70);", insert), SQLITE_OK);
        // Bound with its size instead of being pasted into the SQL, since these strings hold
        // quotes, a control character and invalid UTF-8.
        sqlite3_bind_text(insert.get(), 1, odd.data(), static_cast<int>(odd.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
    }
    runSql("library.db", rows + "COMMIT;");
    // Made only once hashes has its final size, because a later push_back could move the strings
    // and leave these views dangling.
    const std::vector<std::string_view> wanted(hashes.begin(), hashes.end());
    KnownCharts known;
    KnownCharts local;
    ASSERT_EQ(lookUpLibraryCharts("library.db", wanted, ChartColumns::Length, known, local), &known);
    for (int i = 0; i < kCharts; ++i) {
        SCOPED_TRACE(i);
        const KnownChart* found = known.find(hashes[static_cast<std::size_t>(i)]);
        ASSERT_NE(found, nullptr);
        // A missing chart has an entry without rows, which tells "looked up and absent" from
        // "never looked up", where find gives null.
        if (i % 3 == 0) {
            EXPECT_TRUE(found->rows.empty());
            EXPECT_FALSE(found->lengthMs);
            continue;
        }
        ASSERT_EQ(found->rows.size(), 1u);
        EXPECT_EQ(found->rows[0].md5, std::string("md").append(std::to_string(i)));
        EXPECT_EQ(found->rows[0].notes, i);
        EXPECT_EQ(found->lengthMs, 10 * i);
    }
    // The three odd hashes were appended after the numbered ones, so they sit at indices 8199 to
    // 8201.
    for (std::size_t odd = kCharts; odd < hashes.size(); ++odd) {
        SCOPED_TRACE(hashes[odd]);
        const KnownChart* found = known.find(hashes[odd]);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->rows.size(), 1u);
        EXPECT_EQ(found->rows[0].md5, "odd");
        EXPECT_EQ(found->lengthMs, 70);
    }
}
