/*
 * Checks which section a new lamp or a newly reached score rank puts a row in, and the exact
 * markup of the section and its row. Builders make an entry in which either the lamp or the score
 * changes while the other stays equal, so a row can qualify for one reason only. Wrappers run the
 * real writers in Markup form and return the number of rows listed along with the text. Table
 * tests vary the options one at a time, and expectOnlySection confirms that the row appears in a
 * single section or in none.
 */
#include "report/lamp_rank_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/fragments.h"
#include "support/level_labels.h"

namespace {

// The writers with text in place of a stream.
std::size_t appendLampSections(std::string& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options) {
    // The :: reaches the header's writer, since the wrapper's own name hides it within this
    // namespace. Rows are asked for as Markup so that their HTML can be searched directly.
    return appendedAsText(::appendLampSections, page, rows, options, ItemForm::Markup);
}

std::size_t appendRankSections(std::string& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options) {
    return appendedAsText(::appendRankSections, page, rows, options, ItemForm::Markup);
}

// The tables the lines' levels are labelled in.
LevelNames& tableLabels() {
    static LevelNames names;
    return names;
}

// A row of `entry`, which must outlive it (a temporary does, to the end of the statement).
ReportRow rowOf(const ReportEntry& entry) {
    // The row stores a pointer, so a builder's result may be passed in directly only when the
    // writer call is part of the same statement.
    return ReportRow{&entry, &tableLabels(), {}, false};
}

// Both scores are 0, so nothing but the lamp changes. The BP is left at its default, which the
// writers treat as unknown.
ReportEntry lampRise(std::int32_t oldClear, std::int32_t clear) {
    return ReportEntry{.title = "曲",
                       .levels = {},
                       .clear = clear,
                       .oldClear = oldClear,
                       .score = 0,
                       .oldScore = 0,
                       .notes = 1000};
}

// The lamp is 5 before and after, which keeps the entry out of the lamp sections. Passing notes of
// 0 or -1 gives a chart without usable notes.
ReportEntry scoreRise(std::int32_t oldScore, std::int32_t score, std::int32_t notes = 1000) {
    return ReportEntry{.title = "曲",
                       .levels = {},
                       .clear = 5,
                       .oldClear = 5,
                       .score = score,
                       .oldScore = oldScore,
                       .notes = notes};
}

// Turns on the switches these tests need on top of the defaults. The table below shows that at
// least the Failed section does not appear unless it is asked for.
ReportOptions allLampsAndRanks() {
    ReportOptions options;
    options.lampAssistEasy = options.lampFailed = true;
    options.rankMaxMinus = options.rankAaa = options.rankAa = options.rankA = true;
    return options;
}

// One row went in: `section` is the header name of the one section written, nullptr for none.
void expectOnlySection(std::size_t listed, const std::string& page, const char* section) {
    // With no section expected the page must be completely empty, so a header without rows would
    // also fail.
    if (section == nullptr) {
        EXPECT_EQ(listed, 0u);
        EXPECT_EQ(page, "");
        return;
    }
    EXPECT_EQ(listed, 1u);
    // The name is matched together with the text before it and the space and span after it, so
    // looking for A cannot be satisfied by a header for AA or AAA.
    EXPECT_NE(page.find(std::string("; \">新規 ") + section + " <span class=\"row-count\">1件</span></h3>"), std::string::npos) << page;
    // Counting section openings catches a row that is listed a second time under another header.
    EXPECT_EQ(countOf(page, "<div class=\"section "), 1u);
}

}  // namespace

// The new lamp decides the section, and only if it is higher than the old one: 6 to 7 is EXH,
// while 6 to 6 and 7 to 6 give nothing. A new lamp of 2 has no section even with everything
// switched on.
TEST(LampSections, EachRiseLandsInTheSectionOfItsNewLamp) {
    ReportOptions merged = allLampsAndRanks();
    // With merging, a rise from below full combo (8) to 9 or 10 is listed under FC. From 8 itself
    // the row keeps its own section, so 8 to 10 is still MAX.
    merged.mergeFcAndAbove = true;
    ReportOptions noMax = merged;
    // Merging does not bring back a lamp that is switched off: 6 to 10 with MAX off is listed
    // nowhere, not under FC.
    noMax.lampMax = false;
    ReportOptions noNormal = allLampsAndRanks();
    noNormal.lampNormal = false;
    struct Case {
        const char* name;
        std::int32_t oldClear;
        std::int32_t clear;
        ReportOptions options;
        const char* section;  // nullptr: in no lamp section
    } cases[] = {
        {"max", 6, 10, allLampsAndRanks(), "MAX"},
        {"perfect", 6, 9, allLampsAndRanks(), "PFC"},
        {"full combo", 6, 8, allLampsAndRanks(), "FC"},
        {"ex hard", 6, 7, allLampsAndRanks(), "EXH"},
        {"hard", 5, 6, allLampsAndRanks(), "HC"},
        {"normal", 4, 5, allLampsAndRanks(), "NC"},
        {"easy", 3, 4, allLampsAndRanks(), "EC"},
        {"light assist", 1, 3, allLampsAndRanks(), "A-EC"},
        {"failed", 0, 1, allLampsAndRanks(), "Failed"},
        {"assist easy never", 0, 2, allLampsAndRanks(), nullptr},
        {"no rise", 6, 6, allLampsAndRanks(), nullptr},
        {"fall", 7, 6, allLampsAndRanks(), nullptr},
        {"hard to max merged", 6, 10, merged, "FC"},
        {"hard to perfect merged", 6, 9, merged, "FC"},
        {"full combo to max merged", 8, 10, merged, "MAX"},
        {"full combo to perfect merged", 8, 9, merged, "PFC"},
        {"max option off, merged", 6, 10, noMax, nullptr},
        {"normal option off", 4, 5, noNormal, nullptr},
        {"default options leave failed out", 0, 1, ReportOptions{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        expectOnlySection(appendLampSections(page, {rowOf(lampRise(c.oldClear, c.clear))}, c.options), page,
                          c.section);
    }
}

// The section's class, colour and name all follow the new lamp, here 7 for EXH. The hidden-count
// div after the list is written empty.
TEST(LampSections, SectionMarkupWithClassColourAndHiddenCount) {
    std::string page;
    appendLampSections(page, {rowOf(lampRise(5, 7))}, allLampsAndRanks());
    EXPECT_EQ(
        page.rfind(
            "<div class=\"section exh\">\n<h3 style=\"background-color: #ffd9b3; \">新規 EXH <span class=\"row-count\">1件</span></h3>\n<ul>\n",
            0),
        0u);
    // The end is checked separately from the start, which leaves the row in between to the row
    // tests below.
    EXPECT_TRUE(page.ends_with("</ul>\n<div class=\"hidden-count\"></div>\n</div>\n"));
}

// The MAX row is passed second but has to come out first, because sections follow a fixed page
// order. Within the EC section the first and third rows keep the order they were passed in.
TEST(LampSections, SectionsFollowPageOrderAndRowsKeepTheirOrder) {
    ReportEntry first = lampRise(0, 4);
    first.title = "first";
    ReportEntry second = lampRise(5, 10);
    second.title = "second";
    ReportEntry third = lampRise(0, 4);
    third.title = "third";
    std::string page;
    EXPECT_EQ(appendLampSections(page, {rowOf(first), rowOf(second), rowOf(third)}, allLampsAndRanks()), 3u);
    const std::size_t max = page.find("新規 MAX");
    const std::size_t easy = page.find("新規 EC");
    // Asserted before the titles are compared, since the last check relies on the position of the
    // EC header.
    ASSERT_LT(max, easy);
    EXPECT_LT(page.find("　first<"), page.find("　third<"));
    EXPECT_LT(easy, page.find("　first<"));
}

TEST(LampSections, RowShowsLevelsTitleLampBoxesBpAndScore) {
    ReportOptions options = allLampsAndRanks();
    options.showMinBp = options.showBestScore = true;
    // The empty label in the middle must disappear together with its separator, leaving "★12,
    // sl3". The title has to come out with <, & and > escaped.
    ReportEntry entry{.title = "<Q&A>",
                      .levels = levelIdsOf(tableLabels(), {"★12", "", "sl3"}),
                      .clear = 7,
                      .oldClear = 6,
                      .bp = 12,
                      .oldBp = 30,
                      .score = 1778,
                      .oldScore = 1500,
                      .notes = 1000};
    std::string page;
    appendLampSections(page, {rowOf(entry)}, options);
    // The AAA line is 8/9 of the top score of 2000, 1777.8, so 1778 is the first whole score that
    // reaches it and shows as AAA+0. 1778 / 2000 gives 88.9%.
    EXPECT_NE(
        page.find(
            "<li onclick=\"toggleRowSelection(this, event)\" oncontextmenu=\"toggleHighlight(this, event)\">"
            "<input type=\"checkbox\" class=\"row-checkbox\" onchange=\"updateRowStyle(this)\">"
            "<span class=\"levels\">★12, sl3</span><span class=\"title\">　&lt;Q&amp;A&gt;</span>"
            "<span class=\"right-info\"><span class=\"lamp-change\">"
            "<span class=\"lamp-box lamp-hard\" role=\"img\" aria-label=\"HARD\" title=\"HARD\"></span>→"
            "<span class=\"lamp-box lamp-exhard\" role=\"img\" aria-label=\"EX HARD\" title=\"EX HARD\"></span></span>"
            "<span class=\"lamp-bp\">BP:12</span>"
            "<span class=\"lamp-score\">AAA+0 / 88.9%</span></span></li>\n"),
        std::string::npos)
        << page;
}

// Each case names one piece that must be present and one that must be absent, so a row that was
// never written cannot pass by merely lacking the absent piece.
TEST(LampSections, OptionalPartsOfTheRow) {
    ReportOptions bare = allLampsAndRanks();
    bare.showLampTransition = false;
    ReportOptions everything = allLampsAndRanks();
    everything.showMinBp = everything.showBestScore = true;
    // A rise from 0 to 1 shows no lamp boxes even with the transition on. An entry without a BP
    // drops only the BP part, and one without notes, whether 0 or never set, drops only the score
    // part.
    struct Case {
        const char* name;
        ReportEntry entry;
        ReportOptions options;
        const char* present;
        const char* absent;
    } cases[] = {
        {"first failure has no boxes",
         ReportEntry{.title = "t", .levels = {}, .clear = 1, .oldClear = 0, .notes = 10}, everything,
         "</span><span class=\"right-info\">", "lamp-change"},
        {"transition off", lampRise(4, 5), bare, "<span class=\"right-info\"></span></li>", "lamp-box"},
        {"unknown bp", ReportEntry{.title = "t", .levels = {}, .clear = 5, .oldClear = 4, .notes = 10},
         everything, "lamp-score", "lamp-bp"},
        {"chart missing from the song database",
         ReportEntry{.title = "t", .levels = {}, .clear = 5, .oldClear = 4, .bp = 3}, everything, "lamp-bp",
         "lamp-score"},
        {"no notes", ReportEntry{.title = "t", .levels = {}, .clear = 5, .oldClear = 4, .bp = 3, .notes = 0},
         everything, "lamp-bp", "lamp-score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        appendLampSections(page, {rowOf(c.entry)}, c.options);
        EXPECT_NE(page.find(c.present), std::string::npos) << page;
        EXPECT_EQ(page.find(c.absent), std::string::npos) << page;
    }
}

// With 1000 notes A begins at 1334, AA at 1556 and AAA at 1778, the next whole numbers above 6/9,
// 7/9 and 8/9 of 2000. So 1555 to 1556 is a new AA, while 1780 to 1880 stays inside AAA and is not
// listed.
TEST(RankSections, ARowIsListedUnderTheClassItReached) {
    ReportOptions onlyAa = allLampsAndRanks();
    // A first play counts for ranks: going from 0 straight to 1600 is listed under AA.
    onlyAa.rankMaxMinus = onlyAa.rankAaa = onlyAa.rankA = false;
    ReportOptions noAaa = allLampsAndRanks();
    // A row that reaches a class that is switched off is dropped and does not fall back to a lower
    // one. A jump over several classes, such as 100 to 1900, is listed once, under the highest.
    noAaa.rankAaa = false;
    struct Case {
        const char* name;
        ReportEntry entry;
        ReportOptions options;
        const char* section;
    } cases[] = {
        {"first play reaching AA", scoreRise(0, 1600), onlyAa, "AA"},
        {"A to AA by one point", scoreRise(1555, 1556), allLampsAndRanks(), "AA"},
        {"jump from below A to MAX-", scoreRise(100, 1900), allLampsAndRanks(), "MAX-"},
        {"reached AAA", scoreRise(1700, 1800), allLampsAndRanks(), "AAA"},
        {"reached A", scoreRise(1300, 1334), allLampsAndRanks(), "A"},
        {"within a class", scoreRise(1780, 1880), allLampsAndRanks(), nullptr},
        {"class option off", scoreRise(1700, 1800), noAaa, nullptr},
        {"no notes", scoreRise(0, 100, 0), allLampsAndRanks(), nullptr},
        {"unknown notes", scoreRise(0, 100, -1), allLampsAndRanks(), nullptr},
        {"score fell", scoreRise(1800, 1700), allLampsAndRanks(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        expectOnlySection(appendRankSections(page, {rowOf(c.entry)}, c.options), page, c.section);
    }
}

// The four scores 1900, 1800, 1600 and 1400 each reach a different class from 0, so each page has
// to begin with the class, colour and name of that section.
TEST(RankSections, SectionAndRowMarkup) {
    struct Case {
        std::int32_t score;
        const char* opening;
    } cases[] = {
        {1900,
         "<div class=\"section s_max_minus\">\n<h3 style=\"background-color: #ffffff88; \">新規 "
         "MAX- <span class=\"row-count\">1件</span></h3>\n<ul>\n"},
        {1800,
         "<div class=\"section s_aaa\">\n<h3 style=\"background-color: #FFECB3; \">新規 AAA <span class=\"row-count\">1件</span></h3>\n<ul>\n"},
        {1600,
         "<div class=\"section s_aa\">\n<h3 style=\"background-color: #E0E0E0; \">新規 AA <span class=\"row-count\">1件</span></h3>\n<ul>\n"},
        {1400, "<div class=\"section s_a\">\n<h3 style=\"background-color: #FFD1B9; \">新規 A <span class=\"row-count\">1件</span></h3>\n<ul>\n"},
    };
    ReportOptions options = allLampsAndRanks();
    // The BP switch is on, but scoreRise sets no BP, so the row expected at the end has a score
    // part and no BP part.
    options.showBestScore = options.showMinBp = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        std::string page;
        appendRankSections(page, {rowOf(scoreRise(0, c.score))}, options);
        EXPECT_EQ(page.rfind(c.opening, 0), 0u) << page;
    }
    std::string page;
    // 1700 to 1778 reaches AAA with nothing to spare, so the row shows AAA+0.
    appendRankSections(page, {rowOf(scoreRise(1700, 1778))}, options);
    // Unlike a lamp row, a rank row has a line break between the title and the right-info span and
    // shows no lamp boxes. The levels span is written even though the entry has no levels.
    EXPECT_NE(
        page.find(
            "<span class=\"levels\"></span><span class=\"title\">　曲</span>\n<span class=\"right-info\">"
            "<span class=\"lamp-score\">AAA+0 / 88.9%</span></span></li>\n"),
        std::string::npos)
        << page;
}
