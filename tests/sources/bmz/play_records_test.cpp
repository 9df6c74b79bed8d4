/*
 * Checks which rows of a BMZ score database are reported as improvements and which as history.
 * Each test fills score.db in the fixture's working folder through runSql and the SQL builders,
 * adjusts the shared period if needed, and then reads. delta() runs readBmzDelta and hands the
 * start it found to the period, so a test can check both records and start; readBmzHistory is
 * called directly with the period as it stands. Insertion order matters wherever two plays share a
 * second.
 */
#include "sources/bmz/play_records.h"

#include <gtest/gtest.h>

#include "base/warnings.h"
#include "config/settings.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/working_folder.h"
#include "support/update_plays.h"

namespace {

const std::string kChartA(64, 'a');
const std::string kChartB(64, 'b');

class BmzPlayRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empties the warning queue first, so that a later takeWarnings() returns just what the
        // test itself caused.
        takeWarnings();
        runSql("score.db", kBmzScoreSchema);
    }

    void add(const std::string& sql) { runSql("score.db", sql); }

    // Reads with the current period, then moves that period to the start found, which also affects
    // later reads in the same test. The status check is an EXPECT because ASSERT needs a function
    // returning void; after a mismatch the collected records are still returned.
    std::vector<UpdateRecord> delta(FetchStatus expected = fetchSuccess()) {
        UpdateLog plays;
        PeriodStart found;
        EXPECT_EQ(readBmzDelta("score.db", period, plays, found), expected);
        adoptStart(period, found);
        return recordsOf(plays);
    }

    Period period;
    ScopedWorkingFolder folder;
    CapturedLog log;
    const std::int64_t day = localTime(2024, 6, 1);
};

}  // namespace

TEST_F(BmzPlayRecordsTest, DeltaKeepsImprovingLocalPlaysOfTheLastPlayDay) {
    BmzPlay before{kChartA, day - 3600, "Hard", 900, 5, "Easy", 800, 10};
    BmzPlay better{kChartA, day + 3600, "Hard", 1000, 12, "Hard", 900, 5};   // score up, BP worse: kept
    BmzPlay same{kChartB, day + 7200, "Easy", 500, 20, "Easy", 500, 20};      // nothing improved
    BmzPlay first{kChartB, day + 9000, "Failed", 100, 80, "", -1, -1};        // first play: BP counts
    // This play and the double play below have the highest score and clear of the set, so only
    // their autoplay and doubleOption values can keep them out of the two expected records.
    BmzPlay autoplay{kChartA, day + 9500, "Max", 2000, 0};
    autoplay.autoplay = 1;
    BmzPlay doublePlay{kChartA, day + 9600, "Max", 2000, 0};
    doublePlay.doubleOption = "Flip";
    for (const BmzPlay& play : {before, better, same, first, autoplay, doublePlay}) add(bmzPlaySql(play));

    const auto records = delta();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].chartHash, kChartA);
    EXPECT_EQ(records[0].score, 1000);
    EXPECT_EQ(records[0].bp, 12);
    EXPECT_EQ(records[0].oldClear, ClearLamp::Hard);
    EXPECT_EQ(records[0].mode, 0);
    // The fixture's "" and -1 are stored as NULL, and the reader turns them into unknown BP, score
    // 0 and NoPlay.
    EXPECT_EQ(records[1].oldBp, kUnknownBp);
    EXPECT_EQ(records[1].oldScore, 0);
    EXPECT_EQ(records[1].oldClear, ClearLamp::NoPlay);
    // No mode or start was set, so the reader found the midnight before the last play. That also
    // leaves out the play stored as `before`, one hour earlier.
    EXPECT_EQ(period.start, day);
    EXPECT_TRUE(log.contains("[INFO] BMZ delta rows: 2\n"));
}

TEST_F(BmzPlayRecordsTest, CoursesCompareAgainstEarlierAttemptsUnderTheSameRules) {
    period.mode = ReferenceMode::Range;
    period.rangeStart = day;
    period.rangeEnd = day + 86399;
    // Before the period: a cleared attempt, and an unscored one whose clear still counts.
    add(bmzCoursePlaySql({"dan1", "発狂皆伝", day - 100, "Normal", 3000, 40, 8000}));
    // A score of 0 with BP 0 counts as unscored: this row raises the old clear to Hard, while the
    // old score 3000 and old BP 40 still come from the row above.
    add(bmzCoursePlaySql({"dan1", "発狂皆伝", day - 50, "Hard", 0, 0, 8000}));
    // Two attempts in the same second: the smaller id is the earlier one.
    add(bmzCoursePlaySql({"dan1", "発狂皆伝", day + 10, "Hard", 3500, 30, 8000}));
    // Hard, 3500 and BP 30 were already reached by the row above, so this attempt improves nothing
    // and gives no record.
    add(bmzCoursePlaySql({"dan1", "発狂皆伝", day + 10, "Hard", 3400, 35, 8000}));
    BmzCoursePlay replay{"dan1", "発狂皆伝", day + 20, "Max", 8000, 0, 8000};
    replay.replayOnly = 1;
    add(bmzCoursePlaySql(replay));
    BmzCoursePlay otherRules{"dan1", "発狂皆伝", day + 86399, "Easy", 10, 99, 8000};
    // Easy, 10 and BP 99 improve on none of the dan1 attempts above. The play becomes a record
    // only because attempts are compared within one ruleMode.
    otherRules.ruleMode = "Mirror";
    add(bmzCoursePlaySql(otherRules));

    const auto records = delta();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].chartHash, "course:dan1");
    EXPECT_EQ(records[0].mode, 10000);
    EXPECT_EQ(records[0].oldClear, ClearLamp::Hard);
    EXPECT_EQ(records[0].oldScore, 3000);
    EXPECT_EQ(records[0].oldBp, 40);
    EXPECT_EQ(records[0].score, 3500);
    // A first attempt under other rules at the very end of the range (inclusive).
    EXPECT_EQ(records[1].oldClear, 0);
    EXPECT_EQ(records[1].date, static_cast<std::int32_t>(day + 86399));
}

TEST_F(BmzPlayRecordsTest, UnscoredCoursePlayHasNoScoreAndNoBp) {
    period.mode = ReferenceMode::LastLaunch;
    add(bmzCoursePlaySql({"dan2", "", day, "Failed", 0, 0, 100}));
    const auto records = delta();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].score, 0);
    // The row stores BP 0, which taken literally would be the best possible value.
    EXPECT_EQ(records[0].bp, kUnknownBp);
}

TEST_F(BmzPlayRecordsTest, OnlyAutoplayMeansNoLocalPlays) {
    BmzPlay autoplay{kChartA, day, "Max", 2000, 0};
    autoplay.autoplay = 1;
    add(bmzPlaySql(autoplay));
    // Finding nothing is still a success: delta() expects fetchSuccess() here.
    EXPECT_TRUE(delta().empty());
    EXPECT_TRUE(log.contains("[INFO] No local plays in BMZ score.db\n"));
}

TEST_F(BmzPlayRecordsTest, OlderSchemaFailsBeforeReadingAnyRow) {
    std::filesystem::remove("score.db");
    runSql("score.db", std::string(kBmzScoreSchema) + "ALTER TABLE course_scores DROP COLUMN rule_mode;");
    // A valid chart play, so the empty result shows that a column missing from the course table
    // stops the chart rows from being read too.
    add(bmzPlaySql({kChartA, day, "Hard", 900, 5}));
    EXPECT_TRUE(delta(fetchFailure()).empty());
    HistoryCollector history;
    EXPECT_EQ(readBmzHistory("score.db", period, history), fetchFailure());
    EXPECT_TRUE(log.contains("[ERROR] SQL prepare error: no such column: rule_mode"));
}

TEST_F(BmzPlayRecordsTest, MissingDatabaseFailsAndCreatesNothing) {
    UpdateLog plays;
    PeriodStart found;
    EXPECT_EQ(readBmzDelta("missing.db", period, plays, found), fetchFailure());
    // Opening the path in a creating mode would leave a new file here.
    EXPECT_FALSE(std::filesystem::exists("missing.db"));
}

TEST_F(BmzPlayRecordsTest, HistoryHasEveryLocalPlayOfThePeriod) {
    // readBmzHistory reports no start of its own, so the lower bound is set beforehand; it
    // excludes the play at day - 5.
    period.start = static_cast<std::int32_t>(day);
    // 900 against an old 2000 is no improvement, and the Flip option would bar this play from the
    // delta, yet history keeps it.
    BmzPlay doublePlay{kChartA, day + 5, "Hard", 900, 5, "Max", 2000, 0};
    doublePlay.doubleOption = "Flip";
    add(bmzPlaySql(doublePlay));
    add(bmzPlaySql({kChartB, day - 5, "Hard", 900, 5}));
    add(bmzCoursePlaySql({"dan3", "t", day + 1, "Easy", 0, 0, 10}));
    HistoryCollector collector;
    ASSERT_EQ(readBmzHistory("score.db", period, collector), fetchSuccess());
    const PlayHistory history = collector.take();
    ASSERT_EQ(history.plays.size(), 2u);
    ASSERT_EQ(history.charts.size(), 2u);
    EXPECT_EQ(history.charts[history.plays[0].chart].chartHash, kChartA);
    EXPECT_EQ(history.plays[0].clear, 6);  // Hard
    // The course was played at day + 1 and the chart at day + 5, yet the course comes second:
    // chart plays are collected before courses.
    EXPECT_EQ(history.charts[history.plays[1].chart].chartHash, "course:dan3");
    EXPECT_EQ(history.plays[1].bp, kUnknownBp);
    EXPECT_TRUE(log.contains("[INFO] BMZ history rows: 2\n"));
}

TEST_F(BmzPlayRecordsTest, BrokenCourseTableWarnsAndKeepsTheCharts) {
    std::filesystem::remove("score.db");
    // course_scores has every checked column but not the id the earlier-attempt test needs.
    std::string schema = kBmzScoreSchema;
    const std::string withId = "course_scores (id INTEGER PRIMARY KEY, ";
    // withId must match the schema text exactly: if find() returned npos, replace() would throw
    // std::out_of_range.
    schema.replace(schema.find(withId), withId.size(), "course_scores (");
    runSql("score.db", schema);
    add(bmzPlaySql({kChartA, day, "Hard", 900, 5}));
    add(bmzCoursePlaySql({"dan1", "t", day, "Hard", 900, 5}));
    // The overall status stays success: the unreadable course table costs the course record and
    // adds one warning.
    EXPECT_EQ(delta().size(), 1u);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{
        "BMZの段位・コースの記録(course_scores)を読み込めなかったため、段位の更新は表示されません。"});
}

// A Range over most of the history is read in the file's order (in ranges side by side on a
// machine with more than one core) and sorted by the program; it must come out as the played_at
// index gives it: by time, plays of the same second as stored, each chart under its own hash.
TEST_F(BmzPlayRecordsTest, ARangeOverTheWholeHistoryComesOutInTimeOrderAsTheIndexGivesIt) {
    add(bmzPlaySql({kChartB, day + 300, "Hard", 900, 5}));
    add(bmzPlaySql({kChartA, day + 100, "Hard", 900, 5}));
    add(bmzPlaySql({std::string(64, 'c'), day + 200, "Hard", 900, 5}));
    add(bmzPlaySql({kChartB, day + 100, "Easy", 800, 9}));
    period.mode = ReferenceMode::Range;
    period.rangeStart = day - 86400;
    period.rangeEnd = day + 86400;
    std::vector<std::string> order;
    // Each label is the hash's first letter plus the seconds after day. Rows stored as b300, a100,
    // c200, b100 must come out as a100, b100, c200, b300, with a before b at 100 because it was
    // stored first.
    for (const UpdateRecord& record : delta()) order.push_back(record.chartHash.substr(0, 1) + std::to_string(record.date - day));
    EXPECT_EQ(order, (std::vector<std::string>{"a100", "b100", "c200", "b300"}));

    HistoryCollector collector;
    ASSERT_EQ(readBmzHistory("score.db", period, collector), fetchSuccess());
    const PlayHistory history = collector.take();
    order.clear();
    for (const HistoryPlay& play : history.plays)
        order.push_back(history.charts[play.chart].chartHash.substr(0, 1) + std::to_string(play.date - day));
    EXPECT_EQ(order, (std::vector<std::string>{"a100", "b100", "c200", "b300"}));
    EXPECT_EQ(history.charts[0].chartHash, kChartA);
}
