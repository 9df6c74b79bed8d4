/*
 * Pins down the HTML that the BP and EX score sections produce and which rows get into them. Small
 * builders make entries, rowOf points a row at one, and local wrappers run the real writers in
 * their Markup form into a string that is compared with literal markup. The builders' level ids
 * and the rows share one label table, so an id made in a builder still finds its label when the
 * row is written. A row holds only the address of its entry, so the entry has to live until the
 * writer returns.
 */
#include "report/bp_score_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/fragments.h"
#include "support/level_labels.h"

namespace {

// The writers with text in place of a stream.
std::size_t appendBpSection(std::string& page, const std::vector<ReportRow>& rows,
                            const ReportOptions& options) {
    // The leading :: picks the writer from the header. A plain name here would find this wrapper
    // itself, whose first parameter is a string and so does not fit appendedAsText.
    return appendedAsText(::appendBpSection, page, rows, options, ItemForm::Markup);
}

std::size_t appendScoreSection(std::string& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options) {
    return appendedAsText(::appendScoreSection, page, rows, options, ItemForm::Markup);
}

// The tables the lines' levels are labelled in.
LevelNames& tableLabels() {
    static LevelNames names;
    return names;
}

// A row of `entry`, which must outlive it (a temporary does, to the end of the statement).
ReportRow rowOf(const ReportEntry& entry) {
    return ReportRow{&entry, &tableLabels(), {}, false};
}

ReportEntry bpChange(std::int32_t oldBp, std::int32_t bp) {
    return ReportEntry{.title = "曲", .levels = levelIdsOf(tableLabels(), {"★3"}), .bp = bp, .oldBp = oldBp};
}

ReportEntry scoreChange(std::int32_t oldScore, std::int32_t score, std::int32_t notes) {
    return ReportEntry{.title = "曲",
                       .levels = levelIdsOf(tableLabels(), {"★3"}),
                       .score = score,
                       .oldScore = oldScore,
                       .notes = notes};
}

// Stops inside the open levels span, right after the ★3 that both builders set, so an expectation
// that follows it has to begin with the closing span tag.
const char* const kRowStart =
    "<li onclick=\"toggleRowSelection(this, event)\" oncontextmenu=\"toggleHighlight(this, event)\">"
    "<input type=\"checkbox\" class=\"row-checkbox\" onchange=\"updateRowStyle(this)\"><span "
    "class=\"levels\">★3";

}  // namespace

// The bold number is new minus old, 10 - 12 = -2. The old and new values are padded, with a
// full-width and a plain space, and the padding is part of the expected text.
TEST(BpSection, ListsLowerBestBpsWithOldNewAndReduction) {
    std::string page;
    ASSERT_EQ(appendBpSection(page, {rowOf(bpChange(12, 10))}, ReportOptions{}), 1u);
    EXPECT_EQ(
        page,
        std::string(
            "<div class=\"section bp\">\n<h3 style=\"background-color: #dddddd;\">BP更新 <span class=\"row-count\">1件</span></h3>\n<ul>\n") +
            kRowStart +
            "</span><span class=\"change\"><span style=width:40px;display:inline-block;>　12"
            "</span>→<span style=\"color:#5c5cff;font-weight:bold;\"> 10"
            "</span></span><span class=\"delta\">(<b>-2"
            "</b>)</span><span class=\"title\">　曲</span></li>\n"
            "</ul>\n<div class=\"hidden-count\"></div>\n</div>\n");
}

// With 1000 notes the highest EX score is 2000, so 1500 is 75.0%. Scores 1400 and 1500 are both
// rank A, which leaves the old rank and the arrow blank. 1880 is 102 above the AAA line at 1778,
// while 1890 is already named by its distance from the top, 2000 - 1890 = 110. With notes of -1 or
// 0 the percentage is left out.
TEST(ScoreSection, ShowsRankTextsOnceWhenUnchangedTheNewExScoreAndTheDifference) {
    struct Case {
        const char* name;
        ReportEntry entry;
        const char* change;
    } cases[] = {
        {"letter rank kept", scoreChange(1400, 1500, 1000),
         "<span class=\"change score-change\"><span class=\"old-rank\">　</span>　<span "
         "style=width:70px;display:inline-block;><span style=\"color:#a85d00;font-weight:bold;\"> A</span></span>"
         "<span class=\"ex-score\">1500 (75.0%)</span></span><span class=\"delta\"><span "
         "class=\"ex-change\">1400 → 1500 </span>(<b>+100"},
        {"AAA to MAX-", scoreChange(1880, 1890, 1000),
         "<span class=\"change score-change\"><span class=\"old-rank\">　AAA+102</span>→<span "
         "style=width:70px;display:inline-block;><span style=\"color:#a85d00;font-weight:bold;\"> MAX-110</span></span>"
         "<span class=\"ex-score\">1890 (94.5%)</span></span><span class=\"delta\"><span "
         "class=\"ex-change\">1880 → 1890 </span>(<b>+10"},
        {"missing from the song database", scoreChange(100, 200, -1),
         "<span class=\"change score-change\"><span class=\"old-rank\">　</span>　<span "
         "style=width:70px;display:inline-block;><span style=\"color:#a85d00;font-weight:bold;\"> F</span></span>"
         "<span class=\"ex-score\">200</span></span><span class=\"delta\"><span "
         "class=\"ex-change\">100 → 200 </span>(<b>+100"},
        // Without notes there is no rank to name; the EX scores stand in for it.
        {"no notes", scoreChange(100, 200, 0),
         "<span class=\"change score-change\"><span class=\"old-rank\">　100</span>→<span "
         "style=width:70px;display:inline-block;><span style=\"color:#a85d00;font-weight:bold;\"> 200</span></span>"
         "<span class=\"ex-score\">200</span></span><span class=\"delta\"><span "
         "class=\"ex-change\">100 → 200 </span>(<b>+100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        ASSERT_EQ(appendScoreSection(page, {rowOf(c.entry)}, ReportOptions{}), 1u);
        // rfind with start position 0 can match only at the very front, so this tests that the
        // page begins with the section header.
        EXPECT_EQ(
            page.rfind(
                "<div class=\"section score\">\n<h3 style=\"background-color: #dddddd;\">スコア更新 <span "
                "class=\"row-count\">1件</span></h3>\n"
                "<ul>\n",
                0),
            0u);
        // The change texts of the cases break off inside the open <b>, and the closing tags, title
        // and list end shared by the cases are added here.
        EXPECT_NE(page.find(std::string(kRowStart) + "</span>" + c.change +
                            "</b>)</span><span class=\"title\">　曲</span></li>\n</ul>\n"),
                  std::string::npos)
            << page;
    }
}

TEST(BpAndScoreSections, WhichRowsQualify) {
    using AppendSection = std::size_t (*)(std::string&, const std::vector<ReportRow>&, const ReportOptions&);
    ReportOptions bpOff;
    bpOff.bpSection = false;
    ReportOptions scoreOff;
    scoreOff.scoreSection = false;
    struct Case {
        const char* name;
        // The name stands for both the header's writer and the wrapper above; this pointer type
        // selects the wrapper that takes a string.
        AppendSection append;
        ReportEntry entry;
        ReportOptions options;
        // Expected count for the single row, 0 or 1. An old BP of 2147483647, the largest int32,
        // marks a first play and is not listed although 10 is lower; an old score of 0 does the
        // same for scores. A new BP of 0 is a real result and is listed.
        std::size_t listed;
    } cases[] = {
        {"bp of a first play", appendBpSection, bpChange(2147483647, 10), ReportOptions{}, 0},
        {"bp unchanged", appendBpSection, bpChange(10, 10), ReportOptions{}, 0},
        {"bp worse", appendBpSection, bpChange(10, 11), ReportOptions{}, 0},
        {"bp better", appendBpSection, bpChange(11, 0), ReportOptions{}, 1},
        {"bp section off", appendBpSection, bpChange(11, 0), bpOff, 0},
        {"score of a first play", appendScoreSection, scoreChange(0, 1500, 1000), ReportOptions{}, 0},
        {"score unchanged", appendScoreSection, scoreChange(1500, 1500, 1000), ReportOptions{}, 0},
        {"score better", appendScoreSection, scoreChange(1400, 1500, 1000), ReportOptions{}, 1},
        {"score section off", appendScoreSection, scoreChange(1400, 1500, 1000), scoreOff, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        EXPECT_EQ(c.append(page, {rowOf(c.entry)}, c.options), c.listed);
        // A section without rows writes nothing at all, not even its header or an empty list.
        EXPECT_EQ(page.empty(), c.listed == 0);
    }
}

// Both rows have the same BP change, so the order they are passed in is the only thing that can
// decide which comes first.
TEST(BpAndScoreSections, RowsKeepTheSharedOrder) {
    ReportEntry first = bpChange(20, 10);
    first.title = "first";
    ReportEntry second = bpChange(20, 10);
    second.title = "second";
    std::string page;
    EXPECT_EQ(appendBpSection(page, {rowOf(first), rowOf(second)}, ReportOptions{}), 2u);
    EXPECT_LT(page.find("　first<"), page.find("　second<"));
}
