/*
 * Checks which plays of scorelog.db fall into a period, how their rows become records, and what is
 * left when reading fails. The tests write rows with runSql() and go through read(), which
 * flattens the plays to a list and moves the start that was found into the shared period.
 * datesRead() reduces that list to dates for the tests about period limits. Tests that set no mode
 * run in the period's default one, which takes the day of the newest play.
 */
#include "sources/beatoraja/score_log.h"

#include <gtest/gtest.h>

#include <vector>

#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/captured_log.h"
#include "support/time_zone.h"
#include "support/update_plays.h"
#include "support/working_folder.h"

namespace {

class ScoreLogTest : public ::testing::Test {
protected:
    // The period's start takes over what the reading found.
    std::vector<UpdateRecord> read(FetchStatus* status = nullptr) {
        UpdateLog plays;
        PeriodStart found;
        const FetchStatus result = readScoreLog(install.scoreLog, period, plays, found);
        adoptStart(period, found);
        // The status is optional, since most callers look at the records alone. It converts to
        // false on success and holds 5 in the failures tested here.
        if (status != nullptr) *status = result;
        return recordsOf(plays);
    }

    Period period;

    std::vector<std::int64_t> datesRead() {
        std::vector<std::int64_t> dates;
        // Dates keep the order of the reading and the tests compare them unsorted, so a change of
        // order fails them too.
        for (const UpdateRecord& record : read()) dates.push_back(record.date);
        return dates;
    }

    ScopedWorkingFolder folder;
    CapturedLog log;
    BeatorajaInstall install;
    const std::string chart = fakeHash(1);
};

}  // namespace

TEST_F(ScoreLogTest, MidnightReadsTheDayOfTheNewestPlayAndStartsThePeriodAtItsMidnight) {
    const std::int64_t day = localTime(2024, 6, 2);
    // The three plays lie a minute before midnight, on it and in the last second of the day, so
    // both limits of the day are tested as included.
    runSql(install.scoreLog, logSql({chart, day - 60}) + logSql({chart, day}) + logSql({chart, day + 86399}));
    period.start = 77;

    EXPECT_EQ(datesRead(), (std::vector<std::int64_t>{day, day + 86399}));
    EXPECT_EQ(period.start, day);
    EXPECT_TRUE(log.contains("[INFO] Start fetching data from scorelog.db\n[INFO] scorelog_path: " +
                             install.scoreLog.string() + "\n"));
}

// A clock set years ahead, or a tool's import, can date a play past 2038-01-19: its day is
// still the period's, on its real date.
TEST_F(ScoreLogTest, APlayAfter2038LandsOnItsOwnDay) {
    // The newest play, at 01:00 on this day, decides the period; the one from 2037 lies before it
    // and is left out.
    const std::int64_t day = localTime(2040, 2, 29);
    runSql(install.scoreLog, logSql({chart, localTime(2037, 12, 31)}) + logSql({chart, day + 3600}));
    EXPECT_EQ(datesRead(), (std::vector<std::int64_t>{day + 3600}));
    EXPECT_EQ(period.start, day);
}

// The day summer time ends: the newest play is in winter time, the day's midnight in summer time,
// and the play just after midnight belongs to the day.
TEST_F(ScoreLogTest, MidnightStartsAtTheDaysOwnMidnightWhenDaylightSavingChanges) {
    inTimeZone("Europe/Berlin", [&] {
        // This day has 25 hours, so 15:00 CET is 16 hours after midnight. Going back 15 hours from
        // 1730037600 would give 1729983600, an hour late, and lose the play at midnight + 1800.
        const std::int64_t midnight = 1729980000;  // 2024-10-27 00:00 CEST
        runSql(install.scoreLog, logSql({chart, midnight - 60}) + logSql({chart, midnight + 1800}) +
                                     logSql({chart, 1730037600}));  // 00:30 CEST, 15:00 CET
        EXPECT_EQ(datesRead(), (std::vector<std::int64_t>{midnight + 1800, 1730037600}));
        EXPECT_EQ(period.start, midnight);
    });
}

// The plays sit directly on and beside the limits. The range keeps day and day + 500 but neither
// day - 1 nor day + 501, and since last launch includes a play made exactly at the start. The
// range also replaces the start of 5 with its own beginning, while an unknown mode reads nothing
// and leaves it.
TEST_F(ScoreLogTest, EachReferenceModeReadsItsPeriod) {
    const std::int64_t day = localTime(2024, 6, 1);
    runSql(install.scoreLog, logSql({chart, day - 1}) + logSql({chart, day}) + logSql({chart, day + 500}) +
                                 logSql({chart, day + 501}));
    struct Case {
        const char* name;
        int mode;
        std::int64_t referenceTime;
        std::vector<std::int64_t> dates;
        std::int64_t referenceTimeAfter;
    } cases[] = {
        {"since last launch, from the start when no snapshot was found",
         1,
         0,
         {day - 1, day, day + 500, day + 501},
         0},
        {"since last launch", 1, day, {day, day + 500, day + 501}, day},
        {"range with both ends included", 2, 5, {day, day + 500}, day},
        {"a mode that names no period", 5, 5, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        period.mode = static_cast<ReferenceMode>(c.mode);
        period.start = c.referenceTime;
        // The range is set in all cases, which shows that the other modes ignore it: since last
        // launch still returns day + 501, past the range's end.
        period.rangeStart = day;
        period.rangeEnd = day + 500;
        EXPECT_EQ(datesRead(), c.dates);
        EXPECT_EQ(period.start, c.referenceTimeAfter);
    }
}

TEST_F(ScoreLogTest, RowsBecomeRecordsFieldByField) {
    // The values follow the hash and date as mode, clear, old clear, score, old score, bp and old
    // bp. All differ, so two swapped columns cannot go unnoticed.
    runSql(install.scoreLog, logSql({chart, 1000, 2, 6, 4, 1800, 1700, 25, 31}));
    const std::vector<UpdateRecord> records = read();
    ASSERT_EQ(records.size(), 1u);
    const UpdateRecord& record = records[0];
    EXPECT_EQ(record.chartHash, chart);
    EXPECT_EQ(record.mode, 2);
    EXPECT_EQ(record.clear, 6);
    EXPECT_EQ(record.oldClear, 4);
    EXPECT_EQ(record.score, 1800);
    EXPECT_EQ(record.oldScore, 1700);
    EXPECT_EQ(record.bp, 25);
    EXPECT_EQ(record.oldBp, 31);
    EXPECT_EQ(record.date, 1000);
}

// A row is dropped when its mode is 10000 or 10001 and its hash names a single chart. Two joined
// hashes keep the row in those modes, and mode 10002 keeps it even with one chart.
TEST_F(ScoreLogTest, SingleChartRowsOfTheFirstTwoCourseModesAreLeftOut) {
    const std::string twoCharts = fakeHash(2) + fakeHash(3);
    struct Row {
        int mode;
        std::string hash;
        bool kept;
    } rows[] = {
        {0, chart, true},         {10000, chart, false},    {10001, chart, false},    {10002, chart, true},
        {10000, twoCharts, true}, {10001, twoCharts, true}, {10010, twoCharts, true},
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        // All rows share the date 100, so they fall on the same day and the day limit removes none
        // of them.
        runSql(install.scoreLog, logSql({row.hash, 100, row.mode}));
        if (row.kept) expected.push_back(std::to_string(row.mode) + row.hash);
    }
    std::vector<std::string> kept;
    for (const UpdateRecord& record : read()) kept.push_back(std::to_string(record.mode) + record.chartHash);
    EXPECT_EQ(kept, expected);
}

// An empty table is a success with no plays, not a failure. A play dated 0 counts as undated, so
// it gives no day to start from and the start stays at 77.
TEST_F(ScoreLogTest, MidnightWithoutDatedPlaysReadsNothingAndKeepsTheReferenceTime) {
    period.start = 77;
    FetchStatus status;
    EXPECT_TRUE(read(&status).empty());
    EXPECT_FALSE(status);

    runSql(install.scoreLog, logSql({chart, 0}));
    EXPECT_TRUE(read(&status).empty());
    EXPECT_FALSE(status);
    EXPECT_EQ(period.start, 77);
}

// NULL is read as an empty hash and as a clear of 0; the row is kept rather than skipped.
TEST_F(ScoreLogTest, ARowWithoutHashGivesAnEmptyChartHash) {
    std::filesystem::remove(install.scoreLog);
    runSql(
        install.scoreLog,
        "CREATE TABLE scorelog (sha256 TEXT, mode INTEGER, clear INTEGER, oldclear INTEGER, score INTEGER, "
        "oldscore INTEGER, minbp INTEGER, oldminbp INTEGER, date INTEGER);"
        "INSERT INTO scorelog VALUES (NULL, 0, NULL, 0, 10, 0, 5, 2147483647, 100);");
    const std::vector<UpdateRecord> records = read();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].chartHash, "");
    EXPECT_EQ(records[0].clear, 0);
}

TEST_F(ScoreLogTest, AMissingDatabaseFailsWithoutBeingCreated) {
    std::filesystem::remove(install.scoreLog);
    FetchStatus status;
    EXPECT_TRUE(read(&status).empty());
    EXPECT_EQ(status.value(), 5);
    EXPECT_TRUE(log.contains("[ERROR] Database open error in scorelog_path: unable to open database file\n"));
    EXPECT_FALSE(std::filesystem::exists(install.scoreLog));
}

// A database that cannot answer fails in every mode, the Midnight start included, so an
// unreadable score log is never reported as a period without plays.
TEST_F(ScoreLogTest, AScoreLogWithoutItsTableFailsInEveryMode) {
    std::filesystem::remove(install.scoreLog);
    runSql(install.scoreLog, "CREATE TABLE other (x INTEGER);");
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        period.mode = static_cast<ReferenceMode>(mode);
        // A capture of its own for each mode, so the check cannot be met by what an earlier pass
        // logged.
        CapturedLog modeLog;
        FetchStatus status;
        read(&status);
        EXPECT_EQ(status.value(), 5);
        EXPECT_TRUE(modeLog.contains("[ERROR] SQL prepare error (ref=" + std::to_string(mode) +
                                     "): no such table: scorelog\nSQLエラー: no such table: scorelog\n"))
            << modeLog.text();
    }
}

// The lowest 64-bit integer has no positive counterpart, so SQLite's abs() raises an overflow for
// row 2. A virtual column is computed when read, which lets the setup succeed and the first row
// still come through.
TEST_F(ScoreLogTest, AFailingStepKeepsTheRowsReadAndTheReferenceTime) {
    std::filesystem::remove(install.scoreLog);
    // The second row's hash, a generated column added after the rows, overflows when it is read,
    // which fails that step.
    runSql(install.scoreLog,
           "CREATE TABLE scorelog (n INTEGER, mode INTEGER, clear INTEGER, oldclear INTEGER, score INTEGER, "
           "oldscore INTEGER, minbp INTEGER, oldminbp INTEGER, date INTEGER);"
           "INSERT INTO scorelog VALUES (1, 0, 4, 1, 10, 0, 5, 9, 100), (2, 0, 4, 1, 10, 0, 5, 9, 200);"
           "ALTER TABLE scorelog ADD COLUMN sha256 TEXT GENERATED ALWAYS AS "
           "(CASE n WHEN 2 THEN abs(-9223372036854775807 - 1) ELSE 'a' END) VIRTUAL;");
    period.mode = ReferenceMode::Range;
    period.rangeStart = 0;
    period.rangeEnd = 1000;
    period.start = 77;
    FetchStatus status;
    EXPECT_EQ(read(&status).size(), 1u);
    EXPECT_EQ(status.value(), 5);
    // A completed range reading would have set the start to the range's beginning, here 0; after a
    // failed step it is left alone.
    EXPECT_EQ(period.start, 77);
    EXPECT_TRUE(log.contains("[ERROR] SQL step error: integer overflow\nSQLエラー: integer overflow\n"))
        << log.text();
}
