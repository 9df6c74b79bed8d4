/*
 * Checks which plays appendUpdateTimeline lists and the exact markup it writes for them. Plays
 * made with `play` become an UpdateView through timelineOf and chart lines through linesOf; the
 * timeline is rendered to a string, which the tests compare or search for fragments. Level labels
 * are ids into a set of tables, so entries and rendering must share `tables()`. Rendering sorts
 * the view it is given, which is why the view is passed as a modifiable object.
 */
#include "report/update_timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/fragments.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/update_plays.h"

namespace {

// The tables the lines are labelled in.
LevelNames& tables() {
    // One object for the whole test program, so ids made by scorePlay before rendering still name
    // the same labels when the timeline looks them up.
    static LevelNames names;
    return names;
}

// The items' markup as text, without a view around them.
std::string buildUpdateTimeline(UpdateView& view, const ReportOptions& options, const ReportMap& entries = {}) {
    return streamed(
        [&](PageStream& stream) { appendUpdateTimeline(stream, {}, view, entries, tables(), options); });
}


std::int32_t at(int day, int hour, int minute) {
    // The 30 seconds are fixed because the time labels end at the minute.
    return static_cast<std::int32_t>(localTime(2026, 12, day, hour, minute, 30));
}

// Every play gets the same key and so belongs to one chart line, unless a test changes the key
// afterwards.
TimelinePlay play(std::int32_t date, ReportEntry entry) { return TimelinePlay{"key", std::move(entry), date}; }

// A play that only raised the score, from AAA+0 to AAA+22 on a 1000-note chart.
ReportEntry scorePlay(const std::string& title = "曲") {
    // Lamp and BP are equal before and after, so the score alone makes the play qualify; a test
    // that needs another change alters just that field. 1800 of 2000 is 90.0%, and 1778 is the
    // lowest AAA score.
    return ReportEntry{.title = title,
                       .levels = levelIdsOf(tables(), {"★5"}),
                       .clear = 5,
                       .oldClear = 5,
                       .bp = 20,
                       .oldBp = 20,
                       .score = 1800,
                       .oldScore = 1778,
                       .notes = 1000};
}

// These three options govern what an item shows, not whether it is listed: a score-only play is
// still listed with showBestScore off.
ReportOptions quiet() {
    ReportOptions options;
    options.showLampTransition = options.showMinBp = options.showBestScore = false;
    return options;
}

std::string build(const std::vector<TimelinePlay>& plays, const ReportOptions& options) {
    CapturedLog log;
    // Needs a name of its own, since the timeline takes the view by non-const reference and
    // reorders it.
    UpdateView view = timelineOf(plays);
    return buildUpdateTimeline(view, options, linesOf(plays));
}

}  // namespace

// Compares the whole text, so indentation and line breaks count as well. BP falls from 20 to 15,
// giving (-5), and the score rises by 22. The lamp did not change, so its lamp-change span is
// present but empty.
TEST(UpdateTimeline, ItemMarkupWithEveryOptionalPart) {
    ReportOptions options;
    options.showMinBp = options.showBestScore = true;
    ReportEntry entry = scorePlay("A&B");
    entry.bp = 15;
    const std::string text = build({play(at(13, 21, 5), entry)}, options);
    EXPECT_EQ(
        text,
        "        <div class=\"timeline-item\" onclick=\"toggleRowSelection(this, event)\" "
        "oncontextmenu=\"toggleHighlight(this, event)\">\n"
        "            <input type=\"checkbox\" class=\"row-checkbox\" onchange=\"updateRowStyle(this)\">\n"
        "            <div class=\"time-label\">2026/12/13<br>21:05</div>\n"
        "            <div class=\"timeline-dot lamp-clear\" role=\"img\" aria-label=\"CLEAR\" title=\"CLEAR\"></div>\n"
        "            <div class=\"timeline-content\">\n"
        "                <div class=\"song-info-row\">\n"
        "                    <span class=\"levels\">★5</span>\n"
        "                    <span class=\"title\"> A&amp;B</span>\n"
        "                    <span class=\"right-info\">\n"
        "                        <span class=\"lamp-change\"></span>\n"
        "                        <span class=\"stat-group\">\n"
        "                            <span class=\"stat-text bp-text\">BP:15<span "
        "class=\"diff-minus\">(-5)</span></span>\n"
        "                            <span class=\"stat-text sc-text\">AAA+22 / 90.0%<span "
        "class=\"diff-plus\">(+22)</span></span>\n"
        "                        </span>\n"
        "                    </span>\n"
        "                </div>\n"
        "            </div>\n"
        "        </div>\n");
}

TEST(UpdateTimeline, WithoutOptionalPartsAnItemIsLabelDotLevelsAndTitle) {
    const std::string text = build({play(at(13, 21, 5), scorePlay())}, quiet());
    // The fragment runs from the title to the end of the row, so it matches only if nothing stands
    // inside right-info; the span itself is still written.
    EXPECT_NE(text.find("<span class=\"title\"> 曲</span>\n                    <span class=\"right-info\">\n"
                        "                    </span>\n                </div>\n"),
              std::string::npos)
        << text;
}

TEST(UpdateTimeline, TimeLabelsCarryTheDateOnlyOnTheFirstPlayOfADay) {
    // Given out of order: the list is sorted oldest first in place.
    UpdateView view =
        timelineOf({play(at(14, 0, 10), scorePlay("fourth")), play(at(13, 9, 0), scorePlay("first")),
                    play(at(13, 23, 59), scorePlay("third")), play(at(13, 12, 30), scorePlay("second"))});
    std::string text;
    {
        CapturedLog log;
        text = buildUpdateTimeline(view, quiet());
    }
    // An item holds the index of its song in view.songs, so titles have to be looked up through
    // the item. Reading front and back after the call shows that the view itself was reordered.
    EXPECT_EQ(view.songs[view.items.front().chart].title, "first");
    EXPECT_EQ(view.songs[view.items.back().chart].title, "fourth");
    const std::size_t first = text.find("<div class=\"time-label\">2026/12/13<br>09:00</div>");
    const std::size_t second = text.find("<div class=\"time-label\">12:30</div>");
    const std::size_t third = text.find("<div class=\"time-label\">23:59</div>");
    const std::size_t fourth = text.find("<div class=\"time-label\">2026/12/14<br>00:10</div>");
    // A label that is not found gives npos, the largest value. The chain of comparisons therefore
    // fails for a missing first, second or third label, and only the fourth needs the separate
    // check against npos.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, fourth);
    EXPECT_NE(fourth, std::string::npos);
}

// Date 0 sorts before the dated plays. It does not count as a day, so the 09:00 play still carries
// its date and the 10:00 play, on the same day, does not.
TEST(UpdateTimeline, AnUndatedPlayShowsUnknownTimeAndLeavesThePreviousDate) {
    const std::string text = build(
        {play(0, scorePlay()), play(at(13, 9, 0), scorePlay()), play(at(13, 10, 0), scorePlay())}, quiet());
    EXPECT_NE(text.find("<div class=\"time-label\">Unknown Time</div>"), std::string::npos);
    EXPECT_NE(text.find("<div class=\"time-label\">2026/12/13<br>09:00</div>"), std::string::npos);
    EXPECT_NE(text.find("<div class=\"time-label\">10:00</div>"), std::string::npos);
}

// Each case renders one play and names fragments that must and must not appear. A changed lamp
// shows the move from old to new lamp but no BP or score difference, even where both improved (9
// to 2 and 8 to 10). A first play, with old lamp 0, shows neither a move nor differences. Unknown
// BP or notes leave their spans empty. A rise to lamp 2 is listed even with all lamp options off,
// whereas a rise to lamp 5 needs lampNormal.
TEST(UpdateTimeline, WhichPlaysAreListedAndWhatTheyShow) {
    ReportOptions all;
    all.showMinBp = all.showBestScore = true;
    all.lampFailed = true;
    ReportOptions noBpSection = all;
    // bpSection decides whether a play that improved only its BP is listed at all; showMinBp below
    // merely hides the BP text of a listed item.
    noBpSection.bpSection = false;
    ReportOptions bpWithoutText = all;
    bpWithoutText.showMinBp = false;
    ReportOptions noNormal = all;
    noNormal.lampNormal = false;
    ReportOptions noLamps = all;
    noLamps.lampMax = noLamps.lampPerfect = noLamps.lampFullCombo = noLamps.lampExHard = noLamps.lampHard =
        false;
    noLamps.lampNormal = noLamps.lampEasy = noLamps.lampAssistEasy = noLamps.lampFailed = false;
    // The lamp stays at 5 and no score is given, so the fall in BP from 9 to 3 is the one reason
    // to list this play.
    const ReportEntry bpOnly{
        .title = "t", .levels = {}, .clear = 5, .oldClear = 5, .bp = 3, .oldBp = 9, .notes = 10};
    struct Case {
        const char* name;
        ReportEntry entry;
        ReportOptions options;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"hard to full combo with fewer misses",
         ReportEntry{.title = "t",
                     .levels = {},
                     .clear = 8,
                     .oldClear = 6,
                     .bp = 2,
                     .oldBp = 9,
                     .score = 10,
                     .oldScore = 8,
                     .notes = 10},
         all,
         {"<div class=\"timeline-dot lamp-fc\" role=\"img\" aria-label=\"FULL COMBO\" title=\"FULL COMBO\"></div>",
          "<span class=\"lamp-change\"><span class=\"lamp-box lamp-hard\" role=\"img\" aria-label=\"HARD\" "
          "title=\"HARD\"></span>→<span class=\"lamp-box lamp-fc\" role=\"img\" aria-label=\"FULL COMBO\" "
          "title=\"FULL COMBO\"></span></span>",
          "<span class=\"stat-text bp-text\">BP:2</span>",
          "<span class=\"stat-text sc-text\">C / 50.0%</span>"},
         {"diff-minus", "diff-plus"}},
        {"bp only, section off", bpOnly, noBpSection, {}, {"timeline-item"}},
        {"bp only, no bp text", bpOnly, bpWithoutText, {"timeline-item"}, {"bp-text", "diff-minus"}},
        {"normal with its option off",
         ReportEntry{.title = "t", .levels = {}, .clear = 5, .oldClear = 4},
         noNormal,
         {},
         {"timeline-item"}},
        {"assist easy with every lamp option off",
         ReportEntry{.title = "t", .levels = {}, .clear = 2, .oldClear = 1},
         noLamps,
         {"timeline-item",
          "<div class=\"timeline-dot lamp-assist\" role=\"img\" aria-label=\"ASSIST\" title=\"ASSIST\"></div>",
          "lamp-box"},
         {}},
        {"first play that failed",
         ReportEntry{.title = "t",
                     .levels = {},
                     .clear = 1,
                     .oldClear = 0,
                     .bp = 50,
                     .score = 5,
                     .oldScore = 0,
                     .notes = 10},
         all,
         {"<div class=\"timeline-dot lamp-failed\" role=\"img\" aria-label=\"FAILED\" title=\"FAILED\"></div>",
          "<span class=\"lamp-change\"></span>", "BP:50</span>"},
         {"lamp-box", "diff-"}},
        {"unknown bp and notes",
         ReportEntry{.title = "t", .levels = {}, .clear = 4, .oldClear = 3},
         all,
         {"<span class=\"stat-text bp-text\"></span>", "<span class=\"stat-text sc-text\"></span>"},
         {}},
        {"no change at all",
         ReportEntry{.title = "t", .levels = {}, .clear = 5, .oldClear = 5, .bp = 3, .oldBp = 3},
         all,
         {},
         {"timeline-item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = build({play(at(13, 9, 0), c.entry)}, c.options);
        for (const std::string& fragment : c.present)
            EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
        // For a play that is not listed, the absent "timeline-item" stands for the whole item. The
        // absent "diff-" covers both diff-minus and diff-plus.
        for (const std::string& fragment : c.absent)
            EXPECT_EQ(text.find(fragment), std::string::npos) << fragment << "\n" << text;
    }
}

TEST(UpdateTimeline, LogsOnlyWhenThereAreItems) {
    // A view without items returns no text and logs nothing.
    UpdateView none;
    CapturedLog log;
    EXPECT_EQ(buildUpdateTimeline(none, ReportOptions{}), "");
    EXPECT_EQ(log.text(), "");
    // This view has an item, but nothing in it improved. The text is empty again, yet the log line
    // is written, so logging depends on the view having items and not on any being listed.
    UpdateView unchanged = timelineOf({play(at(13, 9, 0), ReportEntry{.title = "t", .levels = {}, .clear = 5, .oldClear = 5})});
    EXPECT_EQ(buildUpdateTimeline(unchanged, ReportOptions{}), "");
    EXPECT_EQ(log.text(), "[INFO] Assembling timeline string...\n");
}

TEST(UpdateTimeline, EveryQualifyingPlayIsItsOwnItem) {
    // Same chart and same change within nine minutes: plays of one chart are not merged into one
    // item.
    const std::string text = build(
        {play(at(13, 9, 0), scorePlay()), play(at(13, 9, 5), scorePlay()), play(at(13, 9, 9), scorePlay())},
        quiet());
    EXPECT_EQ(countOf(text, "<div class=\"timeline-item\""), 3u);
}

TEST(UpdateTimeline, APlayShowsTheLabelsOfItsChartsLine) {
    ReportEntry unlabelled = scorePlay();
    // The plays carry no labels themselves, so a label in the output can only come from the
    // chart's line in `entries`.
    unlabelled.levels.clear();
    std::vector<TimelinePlay> plays{play(at(13, 9, 0), unlabelled), play(at(13, 9, 5), unlabelled)};
    // No line exists under this key, so the second play gets an empty levels span instead of being
    // dropped.
    plays[1].key = "unlisted";
    ReportMap entries;
    // The empty middle label checks that no stray comma appears, and "sl<2>" that labels are
    // escaped.
    entries.emplace("key", ReportEntry{.title = "曲", .levels = levelIdsOf(tables(), {"★5", "", "sl<2>"})});
    UpdateView view = timelineOf(plays);
    const std::string text = buildUpdateTimeline(view, quiet(), entries);
    EXPECT_EQ(countOf(text, "<span class=\"levels\">★5, sl&lt;2&gt;</span>"), 1u) << text;
    EXPECT_EQ(countOf(text, "<span class=\"levels\"></span>"), 1u) << text;
}

TEST(UpdateTimeline, APlayInACourseModeShowsTheLabelsOfTheCourseLine) {
    // beatoraja logs some course plays of a single chart under the chart's own hash.
    UpdateView view;
    // Filled by hand so that one song has both a 64-character and a 32-character hash, and both
    // plays refer to it by index 0.
    view.songs.push_back(SongInfo{std::string(64, 's'), std::string(32, 'm'), "曲", "", 1000});
    // The two plays differ only in mode (0 and 10002) and time, so the mode alone decides which
    // line supplies the labels.
    view.items = {UpdatePlay{{5, 4, 20, 20, 1800, 1778, 0, at(13, 9, 0)}, 0},
                  UpdatePlay{{5, 4, 20, 20, 1800, 1778, 10002, at(13, 9, 5)}, 0}};
    ReportMap entries;
    // The chart's line is stored under the 32-character hash and the course's under the
    // 64-character one. Mode 0 has to find the first and mode 10002 the second.
    entries.emplace(std::string(32, 'm'), ReportEntry{.title = "曲", .levels = levelIdsOf(tables(), {"★1"})});
    entries.emplace(std::string(64, 's'), ReportEntry{.title = "曲", .levels = levelIdsOf(tables(), {"段"})});
    CapturedLog log;
    const std::string text = buildUpdateTimeline(view, quiet(), entries);
    // Exactly one of each label rules out that both plays took their labels from the same line.
    EXPECT_EQ(countOf(text, "<span class=\"levels\">★1</span>"), 1u) << text;
    EXPECT_EQ(countOf(text, "<span class=\"levels\">段</span>"), 1u) << text;
}
