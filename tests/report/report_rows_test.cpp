/*
 * Checks how buildReportRows orders the entries of a ReportMap: courses first by title, then
 * charts by the numbers of their level labels, higher first. Each test builds a map, hands it over
 * with the fixture's `names` and compares titles or level keys. Making a chart also enters its
 * labels in `names`, so the map has to be built before `names` is passed on.
 */
#include "report/report_rows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_text.h"
#include "support/level_labels.h"

namespace {

const std::string kChartKey(32, '0');

// Pads the number with zeros to 32 characters, so chartKey(3) is "3" and 31 zeros. The digits 1 to
// 9 give distinct keys.
std::string chartKey(int n) {
    std::string key = std::to_string(n);
    return key.append(kChartKey.substr(key.size()));
}

std::vector<std::string> titlesOf(const std::vector<ReportRow>& rows) {
    std::vector<std::string> titles;
    for (const ReportRow& row : rows) titles.push_back(row.entry->title);
    return titles;
}

// Lines labelled in the tables of `names`.
class ReportRows : public ::testing::Test {
protected:
    ReportEntry chart(const std::string& title, std::initializer_list<std::string_view> labels) {
        return ReportEntry{.title = title, .levels = levelIdsOf(names, labels), .mode = 0};
    }

    LevelNames names;
};

}  // namespace

TEST_F(ReportRows, LevelKeysReadEachTablesLabelAndZeroWhereTheListIsShort) {
    const ReportMap entries{{chartKey(1), chart("a", {"★12", "??"})}};
    names.resize(3);
    const std::vector<ReportRow> rows = buildReportRows(entries, names);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].levelKeys, (std::vector<std::int32_t>{12, NoLevel, 0}));
}

TEST_F(ReportRows, FirstTableDecidesHigherFirstAndLaterTablesBreakTies) {
    // The first two tie at 12, so 5 beats 3 in the second table. The third has no label in the
    // first table and stays last.
    const ReportMap entries{
        {chartKey(1), chart("12 and 3", {"★12", "sl3"})},
        {chartKey(2), chart("12 and 5", {"★12", "sl5"})},
        {chartKey(3), chart("only second", {"", "sl1"})},
    };
    EXPECT_EQ(titlesOf(buildReportRows(entries, names)),
              (std::vector<std::string>{"12 and 5", "12 and 3", "only second"}));
}

TEST_F(ReportRows, NumbersComeBeforeNoLevelAndNegativeLevelsSortBelowZero) {
    const ReportMap entries{
        {chartKey(1), chart("no digits", {"?"})}, {chartKey(2), chart("minus", {"-1"})},
        {chartKey(3), chart("zero", {"0"})},      {chartKey(4), chart("short list", {})},
        {chartKey(5), chart("twenty", {"20"})},
    };
    const std::vector<std::string> titles = titlesOf(buildReportRows(entries, names));
    // Must stop the test here on a wrong size, as the titles are read by index below.
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[0], "twenty");
    // "zero" and "short list" both have the key 0 and stand in either order.
    EXPECT_EQ(titles[3], "minus");
    EXPECT_EQ(titles[4], "no digits");
}

// "Ab" leads because ASCII bytes are lower than those of "段", and "段位A" precedes "段位A+" as its
// prefix. Even ★25 does not lift a chart above a course.
TEST_F(ReportRows, CoursesLeadByteWiseByTitleWhateverTheirLevels) {
    const std::string courseHash(128, 'c');
    const ReportMap entries{
        {chartKey(1), chart("chart", {"★25"})},
        {courseHash + "1", ReportEntry{.title = "段位B", .levels = {}, .mode = 10000}},
        {courseHash + "2", ReportEntry{.title = "段位A", .levels = {}, .mode = 10001}},
        // A MIRROR dan is logged with a mode of its own; its chained hash still marks a course.
        {courseHash + "3", ReportEntry{.title = "段位A+", .levels = {}, .mode = 10010}},
        {"course:abc", ReportEntry{.title = "Ab", .levels = {}, .mode = 10000}},
    };
    EXPECT_EQ(titlesOf(buildReportRows(entries, names)),
              (std::vector<std::string>{"Ab", "段位A", "段位A+", "段位B", "chart"}));
}

TEST_F(ReportRows, WithoutTablesChartsHaveNoKeysAndCoursesStillLead) {
    const ReportMap entries{
        {chartKey(1), chart("chart one", {"★1"})},
        {chartKey(2), chart("chart two", {"★2"})},
        {std::string(128, 'c'), ReportEntry{.title = "course", .levels = {}, .mode = 10000}},
    };
    // The charts carry level ids, but the number of keys follows the tables passed in, here none.
    const std::vector<ReportRow> rows = buildReportRows(entries, LevelNames());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].entry->title, "course");
    EXPECT_TRUE(rows[1].levelKeys.empty());
}
