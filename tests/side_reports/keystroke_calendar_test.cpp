/*
 * Checks the play calendar from two sides: the HTML built from a map of days to note counts, and
 * the reading of those counts from score databases. The rendering tests pass hand-written days
 * through pageOf and compare pieces of the resulting string, cut out by year and month. The
 * database tests build small SQLite files, read them through the backend picked in the fixture,
 * and compare daily totals, error texts, log lines and written files. Both sides meet where a
 * written page must equal what pageOf gives for the expected days.
 */
#include "side_reports/keystroke_calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "backends/registry.h"
#include "config/settings.h"
#include "report/fragments.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/path_text.h"
#include "support/working_folder.h"

namespace {

// Stops inside the body's first style rule, so the test fixes how the page begins without tying
// itself to the rest of the stylesheet.
constexpr const char* kHeadStart =
    "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"UTF-8\"><meta name=\"viewport\" "
    "content=\"width=device-width, initial-scale=1.0\"><title>打鍵カレンダー</title><style>"
    "body{font-family:-apple-system,BlinkMacSystemFont,\"Segoe UI\",Helvetica,Arial,\"Liberation Sans\",Arimo,"
    "sans-serif;";
// Ends with the opening of a year section, so a match also proves that the first year follows the
// main heading directly.
constexpr const char* kHeadEnd = "</style></head><body><main><h1>打鍵カレンダー</h1><div class=\"year-section\">";
constexpr const char* kWeekLabels =
    "<div class=\"week-labels\" aria-hidden=\"true\"><div>月</div><div>火</div><div>水</div><div>木</div>"
    "<div>金</div><div>土</div><div>日</div></div>";
// Runs from the calendar's wrapper into January's body, where the weekday labels must come next.
constexpr const char* kYearOpening =
    "<div class=\"calendar-wrapper\"><div class=\"calendar-container\"><div class=\"month-wrapper\">"
    "<div class=\"month-name\">1月</div><div class=\"month-body\">";
// Level 0 has no square in the legend. The three closing tags at the end belong to the legend, its
// wrapper and the year section.
constexpr const char* kLegendSquares =
    "<div class=\"day level-1\"></div><div class=\"day level-2\"></div><div class=\"day level-3\"></div>"
    "<div class=\"day level-4\"></div></div></div></div>";
// Shares the class "day" with real squares but has no level, so counting "day level-" leaves
// placeholders out.
constexpr const char* kPlaceholder = "<div class=\"day placeholder\"></div>";

// Includes the section's opening tag, so finding this text gives the start of the whole block and
// not just of its heading.
std::string yearHeading(int year) {
    return "<div class=\"year-section\"><h2>" + std::to_string(year) + "年 </h2>";
}

// The markup of one year's block.
std::string yearBlock(const std::string& page, int year) {
    const std::size_t start = page.find(yearHeading(year));
    if (start == std::string::npos) return {};
    // Searching from start + 1 steps over this year's own opening tag, which would otherwise match
    // at once. The last year on the page has no successor, so its block runs to the end of the
    // page, closing tags and script included.
    const std::size_t end = page.find("<div class=\"year-section\">", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The placeholders and squares of one month's grid.
std::string monthGrid(const std::string& page, int year, int month) {
    const std::string block = yearBlock(page, year);
    // The weekday labels and the grid's opening are part of the searched text, so a month lacking
    // either yields an empty string and the checks on its squares fail.
    const std::string opening = "<div class=\"month-name\">" + std::to_string(month) +
                                "月</div><div class=\"month-body\">" + kWeekLabels + "<div class=\"calendar-grid\">";
    const std::size_t start = block.find(opening);
    if (start == std::string::npos) return {};
    // A month ends where the next month's wrapper begins; December has none after it and ends at
    // the legend instead. The closing tags after the last square stay in the result, so callers
    // count or search squares rather than compare the whole string.
    const std::size_t next = block.find("<div class=\"month-wrapper\">", start);
    const std::size_t end =
        next != std::string::npos ? next : block.find("<div class=\"legend-wrapper\">", start);
    return block.substr(start + opening.size(), end - start - opening.size());
}

// `notes` as the square's title shows it, with thousands separators.
std::string square(const std::string& key, int level, const std::string& notes) {
    // The &#10; is a line break inside the title attribute, so the date and the note count appear
    // on separate lines of the tooltip.
    return "<div class=\"day level-" + std::to_string(level) + "\" title=\"" + key + "&#10;ノーツ数: " + notes +
           "\"></div>";
}

// Adds no thousands separators, so it suits counts below 1,000; larger ones need the text
// overload, as with "10,001".
std::string square(const std::string& key, int level, int value) {
    return square(key, level, std::to_string(value));
}

// Every day of 2024 with one note.
CalendarDays everyDayOf2024() {
    using namespace std::chrono;
    CalendarDays days;
    // Steps through real calendar days, so 29 February is included and the map ends up with 366
    // entries.
    for (sys_days day{2024y / January / 1}; day <= sys_days{2024y / December / 31}; day += std::chrono::days{1}) {
        const year_month_day date{day};
        char key[16];
        // Zero padding keeps each key in the ten-character form 2024-03-05, which fits the buffer
        // together with its terminator.
        std::snprintf(key, sizeof key, "2024-%02u-%02u", static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()));
        days[key] = 1;
    }
    return days;
}

// Joins grouping and rendering without touching a file or database, so it also serves as the
// expected content for the tests that write pages.
std::string pageOf(const CalendarDays& days) {
    return renderCalendar(groupCalendarYears(days));
}

TEST(RenderCalendar, FramesThePageWithTheFixedHeadAndOneBlockPerYear) {
    const std::string page = pageOf({{"2024-03-05", 40}});
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(page.rfind(kHeadStart, 0), 0u);
    EXPECT_NE(page.find(kHeadEnd), std::string::npos);
    EXPECT_NE(page.find(yearHeading(2024) + "<p class=\"year-summary\">合計 40 ノーツ / 最長連続プレイ 1日</p>" +
                        kYearOpening + kWeekLabels),
              std::string::npos);
    EXPECT_NE(page.find("</main><script>"), std::string::npos);
    // The closing text is 23 characters long: 9 for the script tag and 7 each for body and html.
    EXPECT_EQ(page.substr(page.size() - 23), "</script></body></html>");
    // The markup is one line; only the script after it has lines of its own.
    EXPECT_EQ(page.substr(0, page.find("<script>")).find('\n'), std::string::npos);
    // One played day is enough to bring out all twelve months of its year, each with its own
    // weekday labels.
    EXPECT_EQ(countOf(page, "<div class=\"month-wrapper\">"), 12u);
    EXPECT_EQ(countOf(page, kWeekLabels), 12u);
}

TEST(RenderCalendar, EachYearSaysItsNotesAndItsLongestRunOfPlayDays) {
    struct Case {
        const char* name;
        CalendarDays days;
        int year;
        const char* summary;
    } cases[] = {
        {"a run across a month's end", {{"2024-01-30", 5}, {"2024-01-31", 5}, {"2024-02-01", 5}, {"2024-02-03", 5}},
         2024, "合計 20 ノーツ / 最長連続プレイ 3日"},
        {"a day without notes breaks the run", {{"2024-05-01", 1500}, {"2024-05-02", 0}, {"2024-05-03", 1500}},
         2024, "合計 3,000 ノーツ / 最長連続プレイ 1日"},
        {"a run is counted inside its year", {{"2023-12-30", 1}, {"2023-12-31", 1}, {"2024-01-01", 1}}, 2023,
         "合計 2 ノーツ / 最長連続プレイ 2日"},
        {"every day of a leap year", everyDayOf2024(), 2024, "合計 366 ノーツ / 最長連続プレイ 366日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks inside the block of the given year, because a page may hold several. In the case
        // crossing New Year, three days in a row count as 2 for 2023, since 1 January belongs to
        // the next block.
        EXPECT_NE(yearBlock(pageOf(c.days), c.year).find(std::string("<p class=\"year-summary\">") + c.summary + "</p>"),
                  std::string::npos);
    }
}

TEST(RenderCalendar, AYearWithOneDayShowsItAtTheTopLevelAndAQuarterOfItInTheLegend) {
    const std::string page = pageOf({{"2023-07-14", 10001}});
    const std::string july = monthGrid(page, 2023, 7);
    EXPECT_NE(july.find(square("2023-07-14", 4, "10,001")), std::string::npos);
    EXPECT_NE(july.find(square("2023-07-15", 0, 0)), std::string::npos);
    // The limits are quarters of the busiest day, rounded down: 10,001 gives 2,500, 5,000 and
    // 7,500. Each level starts one above the limit before it.
    EXPECT_NE(page.find("<div class=\"legend-wrapper\"><div class=\"legend\"><div class=\"legend-text\">"
                        "Lv1: 1 ~ 2,500, Lv2: 2,501 ~ 5,000, Lv3: 5,001 ~ 7,500, Lv4: >7,500</div>" +
                        std::string(kLegendSquares)),
              std::string::npos);
}

TEST(RenderCalendar, LevelsSplitTheBusiestDayInQuarters) {
    CalendarDays days;
    for (int value = 1; value <= 10; ++value)
        days["2024-05-" + std::string(value < 10 ? "0" : "") + std::to_string(value)] = value;
    const std::string may = monthGrid(pageOf(days), 2024, 5);
    // With 10 as the busiest day the quarters are 2.5, 5 and 7.5. So 1 and 2 get level 1, 3 to 5
    // level 2, 6 and 7 level 3, and 8 to 10 level 4; a value equal to a limit stays in the lower
    // level.
    const int expected[] = {1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    for (int value = 1; value <= 10; ++value) {
        SCOPED_TRACE(value);
        const std::string key = "2024-05-" + std::string(value < 10 ? "0" : "") + std::to_string(value);
        EXPECT_NE(may.find(square(key, expected[value - 1], value)), std::string::npos);
    }
    EXPECT_NE(pageOf(days).find("Lv1: 1 ~ 2, Lv2: 3 ~ 5, Lv3: 6 ~ 7, Lv4: >7"), std::string::npos);
}

TEST(RenderCalendar, DrawsEveryMonthWithItsDaysAfterMondayFirstPlaceholders) {
    // One day in each year is enough to have its months drawn; the dates themselves play no part
    // in the checks below.
    const std::string page = pageOf({{"2024-03-10", 5}, {"2100-06-01", 5}});
    struct Case {
        int year;
        int month;
        std::size_t placeholders;
        std::size_t days;
    };
    // The placeholder count is the number of weekdays before the 1st, counted from Monday: a month
    // starting on Thursday, like February 2024, needs 3, and one starting on Sunday needs 6.
    const std::vector<Case> cases{
        {2024, 1, 0, 31},                                       // begins on a Monday
        {2024, 2, 3, 29},                                       // leap year
        {2024, 3, 4, 31},  {2024, 4, 0, 30}, {2024, 9, 6, 30},  // begins on a Sunday
        {2024, 12, 6, 31}, {2100, 2, 0, 28},                    // a century that is no leap year
        {2100, 11, 0, 30},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month));
        const std::string grid = monthGrid(page, row.year, row.month);
        EXPECT_EQ(countOf(grid, kPlaceholder), row.placeholders);
        EXPECT_EQ(countOf(grid, "<div class=\"day level-"), row.days);
        // The first square must sit exactly behind the placeholders, which proves that they all
        // come first with nothing in between.
        EXPECT_EQ(grid.find("<div class=\"day level-"), row.placeholders * std::string(kPlaceholder).size());
    }
    std::string sundayStart;
    for (int index = 0; index < 6; ++index) sundayStart += kPlaceholder;
    sundayStart += square("2024-09-01", 0, 0) + square("2024-09-02", 0, 0);
    EXPECT_EQ(monthGrid(page, 2024, 9).rfind(sundayStart, 0), 0u);
}

TEST(RenderCalendar, PutsTheNewestYearFirst) {
    const std::string page = pageOf({{"2022-03-01", 1}, {"2024-03-01", 1}, {"2023-03-01", 1}});
    const std::size_t first = page.find(yearHeading(2024));
    const std::size_t second = page.find(yearHeading(2023));
    const std::size_t third = page.find(yearHeading(2022));
    // Checking the last position is enough. npos is the largest size_t, so a missing newer year
    // would fail one of the less-than checks below.
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(countOf(yearBlock(page, 2022), "<div class=\"month-wrapper\">"), 12u);
}

TEST(RenderCalendar, AYearWhoseDaysHoldNoNotesSaysThereIsNoHistory) {
    // A day with zero notes still creates its year, but leaves no busiest day to divide into
    // levels, so a message takes the place of the legend's ranges.
    const std::string page = pageOf({{"2024-01-01", 0}});
    EXPECT_NE(page.find("<div class=\"legend\"><span>プレイ履歴がありません</span></div></div></div></main>"),
              std::string::npos);
    EXPECT_EQ(yearBlock(page, 2024).find("legend-text"), std::string::npos);
}

TEST(GroupCalendarYears, KeepsEachYearsBusiestDay) {
    // The two days around New Year must land in different years, and 2024 must keep the larger of
    // its two counts, not the latest.
    const CalendarYears years = groupCalendarYears({{"2023-12-31", 7}, {"2024-01-01", 3}, {"2024-06-30", 9}});
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years.at(2023).maxNotes, 7);
    EXPECT_EQ(years.at(2024).maxNotes, 9);
    EXPECT_EQ(years.at(2024).days.size(), 2u);
}

class CalendarReadTest : public ::testing::Test {
protected:
    // Looks the backend up on each call, so a test can change the field partway through and the
    // next call uses the new one.
    Expected<CalendarDays> readCalendarDays(const std::filesystem::path& scoreDb) const {
        return playerBackend(backend).readCalendarDays(scoreDb);
    }
    bool writeCalendar(const std::filesystem::path& scoreDb) const {
        // The leading :: is needed because this member hides the free function of the same name.
        return ::writeCalendar(playerBackend(backend), scoreDb);
    }

    ScopedWorkingFolder m_folder;
    // Tests for BMZ set this before their first read or write.
    Backend backend = Backend::beatoraja;
};

// A player row with the nine counted columns given and the uncounted ones (lpr, ems, lms) at 1000.
std::string playerRow(std::int64_t date, const std::vector<std::int64_t>& counted) {
    std::string sql = "INSERT INTO player VALUES (" + std::to_string(date) + ", 1, 1";
    for (const std::int64_t value : counted) sql += ", " + std::to_string(value);
    // A first dated row is counted from zero, so adding these three columns by mistake would raise
    // that day by 3,000 and show up in the totals.
    return sql + ", 1000, 1000, 1000, 60, 10);";
}

TEST_F(CalendarReadTest, BeatorajaTurnsTheCumulativeCountersIntoDailyIncreases) {
    const BeatorajaInstall install;
    runSql(install.scoreDb, playerRow(0, {0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                playerRow(localTime(2024, 3, 1, 22), {100, 50, 0, 0, 0, 0, 0, 0, 0}) +
                                // Same local day: the increase over the previous row adds to it.
                                playerRow(localTime(2024, 3, 1, 23, 30), {130, 60, 0, 0, 0, 0, 0, 0, 10}) +
                                // Past midnight in Tokyo, still 1 March in UTC.
                                playerRow(localTime(2024, 3, 2, 0, 30), {200, 60, 5, 0, 0, 0, 0, 0, 10}) +
                                // A counter that went down adds nothing and becomes the new base.
                                playerRow(localTime(2024, 3, 5, 12), {50, 70, 5, 0, 0, 0, 0, 0, 10}) +
                                playerRow(localTime(2024, 3, 6, 12), {80, 70, 5, 0, 0, 0, 0, 0, 10}));
    // 1 March is 100 + 50 from the first row, then 30 + 10 + 10 from the second. 2 March is 70 +
    // 5. On 5 March the first counter falls from 200 to 50 and gives nothing, while the second
    // gives 10. On 6 March the first rises from its new base of 50 to 80.
    const CalendarDays expected{
        {"2024-03-01", 200}, {"2024-03-02", 75}, {"2024-03-05", 10}, {"2024-03-06", 30}};
    EXPECT_EQ(readCalendarDays(install.scoreDb).value(), expected);
}

TEST_F(CalendarReadTest, BeatorajaSkipsUndatedRowsWithoutTakingTheirCounters) {
    const BeatorajaInstall install;
    runSql(install.scoreDb, playerRow(localTime(2024, 3, 1, 12), {100, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                playerRow(-5, {900, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                playerRow(localTime(2024, 3, 2, 12), {150, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Had the undated row's 900 become the base, the following 150 would look like a drop and 2
    // March would get nothing. Measured against 100 it gets 50.
    const CalendarDays expected{{"2024-03-01", 100}, {"2024-03-02", 50}};
    EXPECT_EQ(readCalendarDays(install.scoreDb).value(), expected);
}

TEST_F(CalendarReadTest, BeatorajaUnreadableDatabasesFailWithTheStepAndSqliteText) {
    // SQLite does not inspect a file's content when opening it, so this one fails later, when the
    // first statement is prepared.
    writeFileBytes("not-a-database.db", std::string(4096, 'x'));
    runSql("other.db", "CREATE TABLE other (x INTEGER);");
    struct Case {
        const char* name;
        const char* scoreDb;
        const char* detail;
    } cases[] = {
        {"missing", "missing/score.db", "unable to open: unable to open database file"},
        {"not a database", "not-a-database.db", "SQL preparation failed: file is not a database"},
        {"no player table", "other.db", "SQL preparation failed: no such table: player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Expected<CalendarDays> days = readCalendarDays(c.scoreDb);
        ASSERT_FALSE(days.hasValue());
        EXPECT_EQ(days.failure().detail, c.detail);
        // The status is the same for all three causes; just the detail text tells them apart.
        EXPECT_EQ(days.failure().status, std::errc::io_error);
    }
}

TEST_F(CalendarReadTest, BmzSumsTheJudgementsOfLocalPlaysPerDay) {
    backend = Backend::BMZ;
    const std::string chart = fakeHash(1);
    // The UPDATE picks its row by played_at, so that time must stay unique among the plays and the
    // statement must come after the inserts.
    runSql("score.db",
           std::string(kBmzScoreSchema) +
               bmzPlaySql({.chart = chart, .playedAt = localTime(2024, 3, 1, 10), .judged = 300}) +
               bmzPlaySql({.chart = chart, .playedAt = localTime(2024, 3, 1, 23), .judged = 200}) +
               bmzPlaySql({.chart = chart, .playedAt = localTime(2024, 3, 2, 1), .judged = 40}) +
               bmzPlaySql({.chart = chart, .playedAt = localTime(2024, 3, 3, 1), .autoplay = 1}) +
               bmzPlaySql({.chart = chart, .playedAt = localTime(2024, 3, 3, 2), .sourceKind = "Ir"}) +
               bmzPlaySql({.chart = chart, .playedAt = 0, .judged = 70}) +
               // A damaged row: the day is clamped to the largest count, not wrapped.
               bmzPlaySql({.chart = chart, .playedAt = localTime(2024, 3, 4, 1)}) +
               "UPDATE score_history SET fast_pgreat = 9000000000 WHERE played_at = " +
               std::to_string(localTime(2024, 3, 4, 1)) + ";");
    // 1 March is 300 + 200. 3 March is missing because its two plays are an autoplay and one whose
    // source is "Ir", and the play at time 0 belongs to no day. 4 March stops at the largest
    // 32-bit int.
    const CalendarDays expected{{"2024-03-01", 500}, {"2024-03-02", 40}, {"2024-03-04", 2147483647}};
    EXPECT_EQ(readCalendarDays("score.db").value(), expected);
}

TEST_F(CalendarReadTest, BmzWithAnOlderSchemaFails) {
    backend = Backend::BMZ;
    runSql("score.db", "CREATE TABLE score_history (played_at INTEGER);");
    // The failure itself carries just a general input/output text; the missing column is named in
    // the log, so capturing has to begin before the read.
    CapturedLog log;
    const Expected<CalendarDays> days = readCalendarDays("score.db");
    ASSERT_FALSE(days.hasValue());
    EXPECT_EQ(days.failure().detail, "unable to read BMZ score.db: Input/output error");
    EXPECT_EQ(days.failure().status, std::errc::io_error);
    EXPECT_TRUE(
        log.contains("[ERROR] SQL prepare error: no such column: chart_sha256\n  SQL: SELECT chart_sha256"));
}

TEST_F(CalendarReadTest, WritesThePageOfEachBackendUnderItsOwnName) {
    const BeatorajaInstall install;
    runSql(install.scoreDb, playerRow(localTime(2024, 3, 1, 12), {100, 0, 0, 0, 0, 0, 0, 0, 0}));
    CapturedLog log;
    EXPECT_TRUE(writeCalendar(install.scoreDb));
    EXPECT_EQ(readFileBytes("calendar.html"), pageOf({{"2024-03-01", 100}}));
    // Compares the whole log, so capture starts after the database is set up, and this check comes
    // before the second write adds its own lines.
    EXPECT_EQ(log.text(), "[INFO] Loading play history from Database: " + withSlashes(install.scoreDb.string()) +
                              "\n[INFO] Generating calendar ...\n"
                              "[INFO] Successfully generated calendar. Output path: calendar.html\n");

    backend = Backend::BMZ;
    runSql("bmz-score.db",
           std::string(kBmzScoreSchema) +
               bmzPlaySql({.chart = fakeHash(1), .playedAt = localTime(2024, 3, 1, 10), .judged = 30}));
    EXPECT_TRUE(writeCalendar("bmz-score.db"));
    EXPECT_EQ(readFileBytes("calendar_bmz.html"), pageOf({{"2024-03-01", 30}}));
}

TEST_F(CalendarReadTest, AnEmptyHistoryWritesNothingAndSucceeds) {
    const BeatorajaInstall install;
    // The row's notes have no date to belong to, so the history counts as empty even though the
    // table is not.
    runSql(install.scoreDb, playerRow(0, {5, 0, 0, 0, 0, 0, 0, 0, 0}));
    CapturedLog log;
    EXPECT_TRUE(writeCalendar(install.scoreDb));
    EXPECT_FALSE(std::filesystem::exists("calendar.html"));
    EXPECT_TRUE(log.contains("[WARN] No available data\n"));
    // The run ends before the rendering step is announced, yet still reports success.
    EXPECT_FALSE(log.contains("Generating"));
}

TEST_F(CalendarReadTest, AnUnreadableDatabaseFailsWithTheReasonInTheLog) {
    CapturedLog log;
    EXPECT_FALSE(writeCalendar("missing/score.db"));
    EXPECT_TRUE(log.contains(
        "[ERROR]: Error while generating calendar:unable to open: unable to open database file\n"));
    // The failed attempt must not create the folder named in the database path.
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

TEST_F(CalendarReadTest, APageThatCannotBeWrittenFailsAndLeavesTheOlderOneAlone) {
    const BeatorajaInstall install;
    runSql(install.scoreDb, playerRow(localTime(2024, 3, 1, 12), {100, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A directory holding the page's name keeps the output from being put in place, and the file
    // inside it shows whether the attempt removed anything.
    std::filesystem::create_directory("calendar.html");
    writeFileBytes("calendar.html/older", "kept");
    CapturedLog log;
    EXPECT_FALSE(writeCalendar(install.scoreDb));
    EXPECT_TRUE(log.contains("[ERROR] Cannot open output file: calendar.html\n"));
    EXPECT_FALSE(log.contains("Successfully"));
    EXPECT_EQ(readFileBytes("calendar.html/older"), "kept");
    // No half-finished page may stay behind under the temporary name either.
    EXPECT_FALSE(std::filesystem::exists("calendar.html.tmp"));
}

}  // namespace
