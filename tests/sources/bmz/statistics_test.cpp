/*
 * Checks the note and playtime totals read from a BMZ profile, both for all time and for the
 * chosen period. Lifetime totals come from player_stats; the period is either summed from
 * score_history, with chart lengths from library.db, or taken as the difference from a saved
 * snapshot. totals() performs the reading and moves the shared period to the start found, so
 * repeated calls in one test build on each other. saveBmzSnapshot must run between two readings
 * for the second to measure from the first.
 */
#include "sources/bmz/statistics.h"

#include <gtest/gtest.h>

#include "base/warnings.h"
#include "config/settings.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/working_folder.h"


namespace {

// Where the program keeps BMZ's snapshot.
const DataFile kSnapshot{"bmz", "snapshot.db"};

class BmzStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        std::filesystem::create_directories("profile");
        runSql("profile/score.db", kBmzScoreSchema);
        // The one chart in the library lasts 120000 ms, so each counted play of kA adds 120
        // seconds of playtime.
        runSql("library.db", std::string(kBmzLibrarySchema) + bmzChartSql(kA, "a", "A", "", 1000, 120000));
    }
    // The totals of the period, whose start takes over what the reading found.
    PlayerTotals totals(const std::filesystem::path& scoreDb = "profile/score.db") {
        // Starts empty on each call, so a start adopted from an earlier reading can reach this one
        // only through the period.
        PeriodStart found;
        const PlayerTotals read = readBmzTotals(scoreDb, "library.db", kSnapshot, period, known, found);
        adoptStart(period, found);
        return read;
    }

    Period period;
    ScopedWorkingFolder folder;
    CapturedLog log;
    KnownCharts known;
    const std::string kA = std::string(64, 'a');
    const std::int64_t day = localTime(2024, 6, 1);
};

}  // namespace

TEST_F(BmzStatisticsTest, MidnightEstimatesPlayTimeFromChartLengths) {
    runSql("profile/score.db", bmzPlayerStatsSql(50000, 7200));
    for (int i = 0; i < 3; ++i) runSql("profile/score.db", bmzPlaySql({kA, day + 600 + i, "Easy", 10, 1}));
    runSql("profile/score.db", bmzPlaySql({std::string(64, 'z'), day + 900, "Easy", 10, 1}));  // not in library
    runSql("profile/score.db", bmzPlaySql({kA, day - 600, "Easy", 10, 1}));                   // the day before
    const PlayerTotals result = totals();
    EXPECT_EQ(result.totalNotes, 50000);
    EXPECT_EQ(result.totalPlaytime, 7200);
    // Four plays fall on the day with 100 judged notes each. The chart absent from the library
    // still counts here, since notes come from the play's own counters.
    EXPECT_EQ(result.periodNotes, 400);
    // Three plays of kA at 120 seconds each; the chart absent from the library has no known length
    // and adds nothing.
    EXPECT_EQ(result.periodPlaytime, 360);
    EXPECT_EQ(period.start, day);
}

TEST_F(BmzStatisticsTest, LastLaunchMeasuresFromTheNewestSnapshot) {
    period.mode = ReferenceMode::LastLaunch;
    // A recognisable start, used below to tell whether a reading replaced it.
    period.start = 77;
    runSql("profile/score.db", bmzPlayerStatsSql(1000, 100));
    PlayerTotals first = totals();
    // With no snapshot yet, the whole lifetime totals count as the period and the start stays as
    // it was.
    EXPECT_EQ(first.periodNotes, 1000);
    EXPECT_EQ(first.periodPlaytime, 100);
    EXPECT_EQ(period.start, 77);

    saveBmzSnapshot("profile", kSnapshot);
    EXPECT_TRUE(log.contains("[INFO] BMZ snapshot saved (notes=1000, playtime=100)\n"));
    // The old row has to go first, because bmzPlayerStatsSql inserts with the fixed id 1 and a
    // second row would break the primary key.
    runSql("profile/score.db", "DELETE FROM player_stats;" + bmzPlayerStatsSql(1500, 160));
    const PlayerTotals second = totals();
    // 1500 - 1000 notes, and 160 - 100 seconds below. The start now comes from the snapshot, so it
    // is no longer 77.
    EXPECT_EQ(second.periodNotes, 500);
    EXPECT_EQ(second.periodPlaytime, 60);
    EXPECT_NE(period.start, 77);

    // Statistics reset in the player: never a negative period.
    runSql("profile/score.db", "DELETE FROM player_stats;" + bmzPlayerStatsSql(10, 1));
    const PlayerTotals reset = totals();
    // 10 - 1000 would be -990; the difference is held at 0.
    EXPECT_EQ(reset.periodNotes, 0);
    EXPECT_EQ(reset.periodPlaytime, 0);
}

TEST_F(BmzStatisticsTest, ASnapshotWriteACrashInterruptedIsRolledBackAndAnUnreadableOneIsTold) {
    period.mode = ReferenceMode::LastLaunch;
    runSql("profile/score.db", bmzPlayerStatsSql(1000, 100));
    saveBmzSnapshot("profile", kSnapshot);
    runSql("profile/score.db", "DELETE FROM player_stats;" + bmzPlayerStatsSql(1500, 160));
    // Leaves a journal beside the snapshot from an insert of 3000 rows that never committed. The
    // next open has to undo it, so that the saved 1000 notes are again the base and 1500 - 1000
    // gives 500.
    leaveHotJournal("bmz/snapshot.db",
                    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
                    "INSERT INTO snapshot SELECT x, x, randomblob(400) FROM n;");
    EXPECT_EQ(totals().periodNotes, 500);
    EXPECT_TRUE(takeWarnings().empty());
    // SQLite removes the journal once the rollback is complete, so its absence shows that the
    // recovery really ran.
    EXPECT_FALSE(std::filesystem::exists("bmz/snapshot.db-journal"));

    // These bytes are no SQLite database. The reading falls back to the full totals, as with no
    // snapshot, but warns because a file was there.
    writeFileBytes("bmz/snapshot.db", std::string(4096, 'x'));
    EXPECT_EQ(totals().periodNotes, 1500);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{
                                  "前回スナップショット(bmz/snapshot.db)を読み込めなかったため、「前回からの差分」は"
                                  "これまでの全記録になっています。\n  詳細は ravelmark.log を確認してください。"});
}

TEST_F(BmzStatisticsTest, MissingStatsRowWarnsButThePeriodIsStillCounted) {
    period.mode = ReferenceMode::Range;
    period.rangeStart = day;
    period.rangeEnd = day + 86399;
    // Placed on the last second of the range, which is inclusive. The period is summed from this
    // row, so it does not depend on player_stats.
    runSql("profile/score.db", bmzPlaySql({kA, day + 86399, "Easy", 10, 1}));
    const PlayerTotals result = totals();
    EXPECT_EQ(result.totalNotes, 0);
    EXPECT_EQ(result.periodNotes, 100);
    EXPECT_EQ(result.periodPlaytime, 120);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{"BMZのプレイ統計(player_stats)を読み込めなかったため、"
                                                       "累計ノーツ数・累計プレイ時間は 0 と表示されます。"});
}

TEST_F(BmzStatisticsTest, ARangeOverMostOfTheHistoryCountsEachPlayOnceWhereverItLies) {
    // Read in the file's order, in parts side by side on a machine with more than one core: the
    // same chart in every part, a chart library.db lacks, plays on both sides of the range.
    period.mode = ReferenceMode::Range;
    period.rangeStart = day;
    period.rangeEnd = day + 86399;
    const std::string kB = std::string(64, 'b');
    runSql("profile/score.db", bmzPlaySql({kA, day - 100, "Easy", 10, 1}));
    for (const std::int64_t at : {100, 200, 300}) runSql("profile/score.db", bmzPlaySql({kA, day + at, "Easy", 10, 1}));
    runSql("profile/score.db", bmzPlaySql({kB, day + 400, "Easy", 10, 1}));
    for (const std::int64_t at : {500, 600}) runSql("profile/score.db", bmzPlaySql({kA, day + at, "Easy", 10, 1}));
    // One second past rangeEnd, so it must not count, just like the play at day - 100.
    runSql("profile/score.db", bmzPlaySql({kA, day + 86400, "Easy", 10, 1}));
    const PlayerTotals result = totals();
    // Six plays lie in the range at 100 notes each, kB's included; the playtime below covers only
    // the five of kA.
    EXPECT_EQ(result.periodNotes, 600);
    EXPECT_EQ(result.periodPlaytime, 5 * 120);
}

TEST_F(BmzStatisticsTest, HugeTotalsAreClamped) {
    runSql("profile/score.db", bmzPlayerStatsSql(5000000000LL, 1));
    EXPECT_EQ(totals().totalNotes, 2147483647);
}

TEST_F(BmzStatisticsTest, NumbersNearTheLimitsOf64BitsSaturate) {
    const std::string kB = std::string(64, 'b');
    runSql("library.db", bmzChartSql(kB, "b", "B", "", 1000, 4611686018427387904LL));  // 2^62 ms
    runSql("profile/score.db", bmzPlayerStatsSql(0, 0) +
                                   "UPDATE player_stats SET fast_pgreat = 9223372036854775807, slow_pgreat = 0, "
                                   "fast_great = 0, playtime_seconds = 9223372036854775807;");
    // Three plays of 2^62 ms add up to more than a signed 64-bit integer can hold, even before the
    // conversion to seconds.
    for (int i = 0; i < 3; ++i) runSql("profile/score.db", bmzPlaySql({kB, day + 600 + i, "Easy", 10, 1}));
    runSql("profile/score.db", bmzPlaySql({kA, day + 700, "Easy", 10, 1}));
    // Each chart's plays sum to about 2^63 notes: together beyond 2^63.
    runSql("profile/score.db",
           "UPDATE score_history SET fast_pgreat = 3000000000000000000, slow_pgreat = 0, fast_great = 0;");
    // With 3 * 10^18 notes per play, kB's three plays reach 9 * 10^18, just under 2^63, and kA's
    // play pushes the sum past it. The results must stop at 2147483647 and not wrap to a negative
    // number.
    const PlayerTotals midnight = totals();
    EXPECT_EQ(midnight.totalNotes, 2147483647);
    EXPECT_EQ(midnight.totalPlaytime, 2147483647);
    EXPECT_EQ(midnight.periodNotes, 2147483647);
    EXPECT_EQ(midnight.periodPlaytime, 2147483647);

    period.mode = ReferenceMode::LastLaunch;
    std::filesystem::create_directories("bmz");
    // Negative snapshot values make the subtraction itself overflow: 2^63 - 1 minus -1 is already
    // 2^63. The table is made by hand because no snapshot was saved in this test.
    runSql("bmz/snapshot.db",
           "CREATE TABLE snapshot (date INTEGER NOT NULL, total_notes INTEGER NOT NULL, playtime INTEGER NOT NULL);"
           "INSERT INTO snapshot VALUES (1, -1, -9223372036854775808);");
    const PlayerTotals lastLaunch = totals();
    EXPECT_EQ(lastLaunch.periodNotes, 2147483647);
    EXPECT_EQ(lastLaunch.periodPlaytime, 2147483647);
}

TEST_F(BmzStatisticsTest, SnapshotThatCannotBeCreatedWarnsOnce) {
    runSql("profile/score.db", bmzPlayerStatsSql(1, 1));
    // A regular file named bmz prevents creating the folder, and then opening the database inside
    // it. Both failures are logged, but the user gets a single warning.
    writeFileBytes("bmz", "a file where the data folder belongs");
    saveBmzSnapshot("profile", kSnapshot);
    EXPECT_TRUE(log.contains("[ERROR] Failed to create data folder: bmz ("));
    EXPECT_TRUE(log.contains("[ERROR] Failed to open DB: bmz/snapshot.db\n"));
    EXPECT_EQ(takeWarnings().size(), 1u);
}

TEST_F(BmzStatisticsTest, MissingScoreDbWarnsAndGivesZeros) {
    const PlayerTotals result = totals("nowhere/score.db");
    EXPECT_EQ(result.totalNotes, 0);
    const auto warnings = takeWarnings();
    // Must be an ASSERT, since the next line indexes the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "score.db を開けなかったため、プレイ数・ノーツ数の統計は表示できません。\n  nowhere/score.db");
}
