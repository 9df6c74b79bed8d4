/*
 * Writes whole report pages to disk through writeReportPage and checks the resulting HTML, the log
 * lines and the files left in the folder. The fixture keeps live settings and a run context; a
 * test changes these, then write() or failedWrite() builds a fresh frame from them, runs the
 * writer and stores the captured log in logText. Successful pages come back with carriage returns
 * removed, so only tests that read the raw bytes can check line ends. The failure tests put a
 * known page in place first, or a folder, and check that it survives.
 */
#include "report/report_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/settings.h"
#include "pipeline/run_context.h"
#include "report/fragments.h"
#include "report/page_frame.h"
#include "report/page_stream.h"
#include "report/timeline_markup.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/system_fixtures.h"
#include "support/update_plays.h"
#include "support/working_folder.h"

namespace {

// The one table the page's lines are labelled in.
LevelNames& oneTable() {
    // The static lives for the whole test process, so the level ids put into an entry by
    // everyKindOfUpdate() belong to the same table that write() hands to the writer. With separate
    // tables the ids could not be relied on to match.
    static LevelNames names(1);
    return names;
}

// Both messages end in a line break because the file name follows on its own line, as in
// kWriteError + "latest.html". This one is expected when the page cannot be opened, the next one
// when writing stops at a size limit.
constexpr const char* kWriteError =
    "HTMLファイルを書き込めませんでした。出力ファイル名・フォルダの書き込み権限を確認してください。\n";
constexpr const char* kNoSpaceError = "HTMLファイルを書き込めませんでした。ディスクの空き容量が足りません。\n";

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The full-history view reads databases of its own; its tests live beside it.
std::optional<HistoryView> noHistory() { return std::nullopt; }

class ReportPage : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so it adjusts complete default settings. The
    // expected titles and the file name "latest.html" in the tests depend on the values set here.
    ReportPage() {
        Settings& current = live;
        run.outputName = "latest";
        current.referenceMode = ReferenceMode::Midnight;
        run.periodStart = static_cast<std::int32_t>(localTime(2026, 12, 13));
        // The full-history view reads databases of its own; its tests live beside it.
        current.report.historyTimeline = false;
    }

    // Built anew on each call from the current settings and run, so a test may change either
    // between two writes and the next page follows.
    ReportPageFrame frame() const { return {reportedPeriod(live, run), run.outputName, live.report}; }

    // Writes the page and returns it with plain line ends; the log lines land in `logText`.
    std::string write(const ReportMap& entries = {}, const std::vector<TimelinePlay>& plays = {},
                      const PlayerTotals& totals = {}) {
        // The capture has to exist before the writer runs, and its text is taken before it goes
        // out of scope. The assignment to logText replaces the lines of an earlier write, so in a
        // loop the checks see just the latest page's log.
        CapturedLog log;
        UpdateView timeline = timelineOf(plays);
        EXPECT_TRUE(writeReportPage(frame(), entries, oneTable(), totals, timeline, noHistory).hasValue());
        logText = log.text();
        return withoutCarriageReturns(readFileBytes(run.outputName + ".html"));
    }

    // The message of a write that must fail; the log lines land in `logText`.
    std::string failedWrite() {
        CapturedLog log;
        UpdateView timeline;
        // Empty entries, level names and plays are enough here, since these failures come from the
        // file and not from the content.
        const Expected<void> written = writeReportPage(frame(), {}, LevelNames(), {}, timeline, noHistory);
        logText = log.text();
        // A success is recorded as a test failure and returns early, because failure() is meant
        // for a result that holds one. The empty string then also fails the caller's comparison
        // with the expected message.
        if (written) {
            ADD_FAILURE() << "the page was written";
            return "";
        }
        return written.failure().detail;
    }

    // Gives direct access to live.report, so an assignment through it takes effect at the next
    // write.
    ReportOptions& options() { return live.report; }

    std::string logText;

    Settings live = defaultSettings();
    RunContext run;


private:
    // The tests use relative names and compare the full listing of ".", so each one needs a
    // working folder that holds nothing but its own files.
    ScopedWorkingFolder m_folder;
};

// One entry that improves in all four ways: clear 6 to 8, bp 5 to 0, score 1700 to 1800, and a
// rank that the score reaches with 1000 notes. The tests below find it as a new FC and, once
// rankAaa is on, as a new AAA. Changing a number here can drop the entry from a section and upset
// their row counts.
ReportEntry everyKindOfUpdate() {
    return ReportEntry{.title = "四冠",
                       .levels = levelIdsOf(oneTable(), {"★7"}),
                       .clear = 8,
                       .oldClear = 6,
                       .bp = 0,
                       .oldBp = 5,
                       .score = 1800,
                       .oldScore = 1700,
                       .notes = 1000,
                       .mode = 0};
}

}  // namespace

TEST_F(ReportPage, WithoutUpdatesThePageKeepsItsFrameAndSaysSo) {
    const std::string page = write();
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // check that does not search the rest of the page.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"ja\">\n", 0), 0u);
    EXPECT_NE(page.find("<title>更新記録</title>"), std::string::npos);
    EXPECT_NE(page.find("</style>\n</head>\n<body>\n<main class=\"container\">\n"
                        "<h1 style=\"font-size: 2em; margin-top: 0;\">2026/12/13の記録</h1>\n"),
              std::string::npos);
    // One unbroken literal pins the order as well as the content: the note comes first, the three
    // content blocks stay in place though empty, and the hidden search note follows directly
    // before the control panel.
    EXPECT_NE(
        page.find(
            "<div id=\"diffView\" style=\"width: 100%; display: flex; flex-direction: column; "
            "align-items: center;\">\n<p class=\"no-updates\">この期間の更新はありません</p>\n"
            "<div class = \"content\">\n</div>\n"
            "<div class=\"content_score_rank\">\n</div>\n<div class=\"content2\">\n</div>\n</div>\n"
            "<p class=\"no-updates search-none\" id=\"searchNone\" role=\"status\" hidden>該当なし</p>\n"
            "\n    <div class=\"control-panel\" id=\"controlPanel\" data-html2canvas-ignore=\"true\">\n"),
        std::string::npos)
        << page;
    EXPECT_NE(page.find("    </div>\n<div style=\"height: 40px; width: 100%;\"></div>\n</main>\n<script>\n"),
              std::string::npos);
    EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>\n"));
    // The whole log is compared, so an additional line, such as one about the timeline, would fail
    // the test. The four counts are logged even when they are zero.
    EXPECT_EQ(logText,
              "[INFO] Start assembling html\n"
              "[INFO] -> Lamp updates : 0\n[INFO] -> Rank updates : 0\n"
              "[INFO] -> BP updates   : 0\n[INFO] -> Score updates: 0\n");
}

TEST_F(ReportPage, CarriesHtml2canvasWithItsLicenceAtItsEndAndFetchesNoScript) {
    const std::string page = write();
    const std::string library = pictureLibraryScript();
    // The library has to be the last thing in the body, with nothing between its closing tag and
    // the end of the document.
    EXPECT_TRUE(page.ends_with(library + "</body>\n</html>\n"));
    EXPECT_EQ(page.find("<script src"), std::string::npos);
    EXPECT_EQ(page.find("<script defer"), std::string::npos);
    EXPECT_EQ(library.rfind("<script>\n/*\nCopyright (c) 2012 Niklas von Hertzen\n", 0), 0u);
    EXPECT_NE(library.find("Permission is hereby granted, free of charge"), std::string::npos);
    EXPECT_NE(library.find("*/\n/*!\n * html2canvas 1.4.1 <https://html2canvas.hertzen.com>\n"), std::string::npos);
    // Nothing inside may end the script element early or open a comment the parser keeps going in.
    const std::string inside = library.substr(std::string("<script>").size(),
                                              library.size() - std::string("<script></script>\n").size());
    EXPECT_EQ(inside.find("</script"), std::string::npos);
    EXPECT_EQ(inside.find("<!--"), std::string::npos);
    EXPECT_EQ(inside.find("<script"), std::string::npos);
}

TEST_F(ReportPage, StyleRulesTheScriptReliesOn) {
    const std::string page = write();
    // Each rule is matched to the letter, indentation and line break included, so reformatting the
    // style sheet means changing this list too.
    for (const char* rule : {
             "        .row-checkbox { display: none; margin-right: 10px; cursor: pointer; flex-shrink: 0; "
             "}\n",
             "        .hidden-row { display: none !important; }\n",
             "        .edit-mode .row-checkbox { display: inline-block; }\n",
             "        li.highlighted { background-color: #ffff00 !important; font-weight: bold; }\n",
             "        .hidden-count { text-align: center; font-weight: bold; padding-top: 4px; display: "
             "none; }\n",
             "        .timeline-item.highlighted .timeline-content { background-color: #ffff00; font-weight: "
             "bold; }\n",
             "        .timeline-wrapper { width: max-content; min-width: 600px; display: none; margin-top: "
             "10px; }\n",
             "        .screenshot-mode .control-panel { display: none !important; }\n",
         }) {
        EXPECT_NE(page.find(rule), std::string::npos) << rule;
    }
    // The general body style must come before the difference colours. A missing body rule fails as
    // well, since find then returns npos, the largest possible value.
    EXPECT_LT(page.find("        body {"), page.find("        .diff-plus {"));
}

TEST_F(ReportPage, TitleNamesThePeriodOfEachReferenceMode) {
    // The range fields matter just to the Range cases; the other two modes take their date from
    // the periodStart set by the fixture. Two times on 1 March give a single date, while 1 March
    // to 3 March gives both. The ">" and "</h1>" around each title keep a one-day title from
    // matching inside a longer one.
    struct Case {
        const char* name;
        ReferenceMode mode;
        std::int64_t rangeStart;
        std::int64_t rangeEnd;
        const char* title;
    } cases[] = {
        {"midnight", ReferenceMode::Midnight, 0, 0, ">2026/12/13の記録</h1>"},
        {"last launch", ReferenceMode::LastLaunch, 0, 0, ">2026/12/13 ~ の記録</h1>"},
        {"range of one day", ReferenceMode::Range, localTime(2024, 3, 1), localTime(2024, 3, 1, 15),
         ">2024/03/01の記録</h1>"},
        {"range of days", ReferenceMode::Range, localTime(2024, 3, 1), localTime(2024, 3, 3, 15),
         ">2024/03/01 ~ 2024/03/03の記録</h1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live.referenceMode = c.mode;
        live.rangeStart = c.rangeStart;
        live.rangeEnd = c.rangeEnd;
        EXPECT_NE(write().find(c.title), std::string::npos);
    }
}

TEST_F(ReportPage, CountLinesFollowTheTotalsOptions) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 1時間2分 with the seconds dropped.
    // 90000 seconds are exactly 25 hours, shown as 25時間0分, so hours are not carried over into
    // days. Notes get a comma every three digits.
    const PlayerTotals totals{
        .periodNotes = 12345, .totalNotes = 1234567, .periodPlaytime = 3725, .totalPlaytime = 90000};
    // The period's notes appear in all four cases, and the playtime option adds the time to both
    // lines. With both options off the second heading gives way to an empty spacer, and the legend
    // list follows at once.
    struct Case {
        bool totalNotes;
        bool playTime;
        const char* lines;
    } cases[] = {
        {true, true,
         "<h2 style=\"font-size: 1.5em; margin-bottom: 5px;\">叩いたノーツ数: 12,345 / 1時間2分</h2>\n"
         "    <h2 style=\"font-size: 1.1em; font-weight: normal; color: #666; margin-top: 0; margin-bottom: "
         "15px;\">"
         "累計ノーツ: 1,234,567 / 累計プレイ時間: 25時間0分</h2>\n"},
        {true, false,
         "叩いたノーツ数: 12,345</h2>\n"
         "    <h2 style=\"font-size: 1.1em; font-weight: normal; color: #666; margin-top: 0; margin-bottom: "
         "15px;\">"
         "累計ノーツ: 1,234,567</h2>\n"},
        {false, true,
         "叩いたノーツ数: 12,345 / 1時間2分</h2>\n"
         "    <h2 style=\"font-size: 1.1em; font-weight: normal; color: #666; margin-top: 0; margin-bottom: "
         "15px;\">"
         "累計プレイ時間: 25時間0分</h2>\n"},
        {false, false,
         "叩いたノーツ数: 12,345</h2>\n    <div style=\"margin-bottom: 15px;\"></div>\n<ul class=\"lamp-legend\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.totalNotes) + std::to_string(c.playTime));
        options().showTotalNotes = c.totalNotes;
        options().showPlayTime = c.playTime;
        const std::string page = write({}, {}, totals);
        // Three of the cases begin after the opening tag of the first heading, so that tag is
        // checked here for all of them.
        EXPECT_NE(page.find(std::string("    <h2 style=\"font-size: 1.5em; margin-bottom: 5px;\">")),
                  std::string::npos);
        EXPECT_NE(page.find(c.lines), std::string::npos) << page.substr(page.find("<h1"), 600);
    }
}

TEST_F(ReportPage, TheScoreNumbersButtonComesWithTheScoreSection) {
    // The string runs on into the search field, which fixes the button's place directly before it.
    const std::string button =
        "        <button class=\"control-btn\" id=\"scoreNumbersBtn\" type=\"button\" aria-pressed=\"false\" "
        "onclick=\"toggleScoreNumbers()\">EXスコア</button>\n        <input type=\"search\"";
    EXPECT_NE(write().find(button), std::string::npos);
    // The second write replaces the same latest.html, now with the score section off.
    options().scoreSection = false;
    EXPECT_EQ(write().find("id=\"scoreNumbersBtn\""), std::string::npos);
}

TEST_F(ReportPage, ViewSwitchNamesTheViewsTheOptionsAskForWithTheDifferenceViewShown) {
    const std::string button = "            <button class=\"control-btn view-btn\" type=\"button\" data-view=\"";
    const std::string diff = button + "diffView\" aria-pressed=\"true\" onclick=\"showView('diffView')\">差分リスト</button>\n";
    const std::string timeline = button +
                                 "timelineView\" aria-pressed=\"false\" onclick=\"showView('timelineView')\">"
                                 "差分タイムライン</button>\n";
    const std::string history = button +
                                "historyTimelineView\" aria-pressed=\"false\" "
                                "onclick=\"showView('historyTimelineView')\">全件タイムライン</button>\n";
    const std::string opening =
        "data-html2canvas-ignore=\"true\">\n        <div class=\"view-switch\" id=\"viewSwitch\" role=\"group\" "
        "aria-label=\"表示\">\n";
    // Ending on the next button of the panel makes the match cover the entire switch, so an
    // unexpected view button in between would break it.
    const std::string closing = "        </div>\n        <button class=\"control-btn\" id=\"scoreNumbersBtn\"";
    // The difference view is always in the switch and starts pressed. With both timelines off it
    // would be the single choice, so no switch is written and the panel opens with the score
    // button.
    struct Case {
        bool diff;
        bool history;
        std::string buttons;
    } cases[] = {
        {true, true, opening + diff + timeline + history + closing},
        {true, false, opening + diff + timeline + closing},
        {false, true, opening + diff + history + closing},
        {false, false, "data-html2canvas-ignore=\"true\">\n        <button class=\"control-btn\" id=\"scoreNumbersBtn\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diff) + std::to_string(c.history));
        options().diffTimeline = c.diff;
        // noHistory supplies no view even when this option is on, yet the button is still
        // expected: the switch is built from the options, not from the views.
        options().historyTimeline = c.history;
        const std::string page = write();
        EXPECT_NE(page.find(c.buttons), std::string::npos) << page.substr(page.find("id=\"controlPanel\""), 900);
        EXPECT_NE(page.find(">レイアウト編集</button>"), std::string::npos);
        EXPECT_NE(page.find(">画像として保存</button>"), std::string::npos);
    }
}

TEST_F(ReportPage, SectionHeadingsCountTheirRowsAndAPeriodWithUpdatesHasNoEmptyNote) {
    // The entry improves one chart, so the BP heading counts one row.
    const std::string page = write({{std::string(32, 'a'), everyKindOfUpdate()}});
    EXPECT_NE(page.find("BP更新 <span class=\"row-count\">1件</span></h3>"), std::string::npos);
    EXPECT_EQ(page.find("この期間の更新はありません"), std::string::npos);
}

TEST_F(ReportPage, UpdateTimelineViewStandsBetweenTheDifferenceViewAndThePanel) {
    const ReportEntry improved{.title = "曲", .levels = {}, .clear = 5, .oldClear = 4};
    // The entry map stays empty and the play alone fills the timeline, which shows that the two
    // views are fed separately. The clear going from 4 to 5 is what makes the play qualify.
    const std::string page = write({}, {TimelinePlay{"k", improved, 1800000000}});
    // The match starts with the closing tags of the difference view, so the timeline has to be its
    // direct neighbour and not nested in it.
    const std::size_t view = page.find(
        "</div>\n</div>\n<div id=\"timelineView\" class=\"timeline-wrapper\">\n"
        "    <div class=\"timeline\">\n        <div class=\"timeline-item\"");
    ASSERT_NE(view, std::string::npos) << page;
    EXPECT_LT(view, page.find("    </div>\n</div>\n\n    <div class=\"control-panel\""));
    EXPECT_NE(logText.find("[INFO] Start assembling html\n[INFO] Assembling timeline string...\n"),
              std::string::npos);
    // The full-history view is not part of this page.
    EXPECT_EQ(page.find("id=\"historyTimelineView\""), std::string::npos);
}

TEST_F(ReportPage, TimelineViewIsLeftOutWhenItWouldBeEmpty) {
    const ReportEntry improved{.title = "曲", .levels = {}, .clear = 5, .oldClear = 4};
    const ReportEntry unchanged{.title = "曲", .levels = {}, .clear = 5, .oldClear = 5};
    // The log line tells the cases apart: it is written once the option is on and there are plays,
    // even if none of them then qualifies, as with a clear that stays at 5. With no plays or the
    // option off, assembly does not start.
    struct Case {
        const char* name;
        bool diffTimeline;
        std::vector<TimelinePlay> items;
        bool logged;
    } cases[] = {
        {"no items", true, {}, false},
        {"nothing qualifies", true, {TimelinePlay{"k", unchanged, 1800000000}}, true},
        {"option off", false, {TimelinePlay{"k", improved, 1800000000}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options().diffTimeline = c.diffTimeline;
        options().historyTimeline = true;  // no results.db here, so its view is left out too
        const std::string page = write({}, c.items);
        // The attribute name after the id matters: a switch button also carries timelineView in
        // quotes, but is followed by aria-pressed.
        EXPECT_EQ(page.find("timelineView\" class"), std::string::npos);
        EXPECT_EQ(logText.find("Assembling timeline string") != std::string::npos, c.logged);
        // The switch follows the options alone, also when a view was left out: the page script
        // takes out the buttons of views that are not there.
        EXPECT_NE(page.find("data-view=\"historyTimelineView\""), std::string::npos);
    }
}

TEST_F(ReportPage, OneChartCanStandInEverySectionAndCountsOnceInEach) {
    // Without this option the entry could not be relied on to give a rank row, and the count of
    // four below needs one.
    options().rankAaa = true;
    const std::string page = write({{std::string(32, 'a'), everyKindOfUpdate()}});
    // The title once each under lamp, rank, BP and score makes four.
    EXPECT_EQ(countOf(page, "　四冠</span>"), 4u);
    const std::size_t lamp = page.find("新規 FC");
    const std::size_t rank = page.find("新規 AAA");
    const std::size_t bp = page.find(">BP更新 <");
    const std::size_t score = page.find(">スコア更新 <");
    // These comparisons chain the blocks and headings into one order: lamp, rank, BP, score. A
    // missing marker on the left side is npos and fails its comparison.
    EXPECT_LT(page.find("<div class = \"content\">"), lamp);
    EXPECT_LT(lamp, page.find("<div class=\"content_score_rank\">"));
    EXPECT_LT(page.find("<div class=\"content_score_rank\">"), rank);
    EXPECT_LT(rank, page.find("<div class=\"content2\">"));
    EXPECT_LT(page.find("<div class=\"content2\">"), bp);
    EXPECT_LT(bp, score);
    EXPECT_NE(logText.find("[INFO] -> Lamp updates : 1\n[INFO] -> Rank updates : 1\n"
                           "[INFO] -> BP updates   : 1\n[INFO] -> Score updates: 1\n"),
              std::string::npos);
}

TEST_F(ReportPage, ADifferenceViewListingMoreRowsThanAViewHoldsAsMarkupGoesInAsDataWithItsScript) {
    options().rankAaa = true;
    // Every chart is listed four times: the rows count, not the charts.
    const auto charts = [](std::size_t count) {
        ReportMap entries;
        // The index serves as the key, so no entry is lost as a duplicate and the map holds
        // exactly count charts.
        for (std::size_t i = 0; i < count; ++i) entries.emplace(std::to_string(i), everyKindOfUpdate());
        return entries;
    };
    // The limit itself still counts as markup. The 376 charts logged below are a quarter of the
    // limit plus one, so this page has 375 charts and 1500 rows.
    const std::string atLimit = write(charts(kLargestMarkupView / 4));
    EXPECT_EQ(countOf(atLimit, "<li onclick"), kLargestMarkupView);
    EXPECT_EQ(atLimit.find("item-data"), std::string::npos);

    // One more chart brings 1504 rows, and the whole view changes form: no row is left as markup,
    // each of the four sections gets its own data block, and the script that reads them appears
    // once.
    const std::string aboveLimit = write(charts(kLargestMarkupView / 4 + 1));
    EXPECT_EQ(countOf(aboveLimit, "<li onclick"), 0u);
    EXPECT_EQ(countOf(aboveLimit, "<script type=\"application/json\" class=\"item-data\">"), 4u);
    EXPECT_EQ(countOf(aboveLimit, "document.querySelectorAll('script.item-data')"), 1u);
    EXPECT_NE(logText.find("[INFO] -> Lamp updates : 376\n[INFO] -> Rank updates : 376\n"
                           "[INFO] -> BP updates   : 376\n[INFO] -> Score updates: 376\n"),
              std::string::npos);
}

TEST_F(ReportPage, ContentBlockHoldsOnlyTheEnabledSection) {
    options().bpSection = false;
    const std::string page = write({{std::string(32, 'a'), everyKindOfUpdate()}});
    // The score section comes directly after the opening tag of the block, so the disabled section
    // leaves no empty shell behind.
    EXPECT_NE(page.find("<div class=\"content2\">\n<div class=\"section score\">"), std::string::npos);
    EXPECT_EQ(page.find("BP更新"), std::string::npos);
}

TEST_F(ReportPage, FileIsNamedAfterTheOutputNameWithWindowsLineEnds) {
    // This test calls the writer itself because write() would strip the carriage returns it wants
    // to see.
    run.outputName = "更新記録_2026-12-13";
    {
        CapturedLog log;
        UpdateView timeline;
        EXPECT_TRUE(writeReportPage(frame(), {}, LevelNames(), {}, timeline, noHistory).hasValue());
    }
    // The name goes through pathFromUtf8 since a plain narrow string with Japanese characters is
    // not read as UTF-8 on every Windows setup.
    const std::string bytes = readFileBytes(os::pathFromUtf8("更新記録_2026-12-13.html"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.rfind("<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n", 0), 0u);
    // Every CR LF contains one LF, so equal counts mean that no line feed stands alone.
    EXPECT_EQ(countOf(bytes, "\n"), countOf(bytes, "\r\n"));
    EXPECT_TRUE(bytes.ends_with("</html>\r\n"));
    EXPECT_NE(bytes.find("const pictureName = \"更新記録_2026-12-13.png\";"), std::string::npos);
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"更新記録_2026-12-13.html"}));
}

TEST_F(ReportPage, PictureNameCannotEndItsScriptString) {
    // Some systems, Windows among them, do not allow a quote in a file name; there the test is
    // skipped with the reason instead of failing.
    if (const auto missing = missingFixture(SystemFixture::FileNameWithQuoteAndBackslash)) GTEST_SKIP() << *missing;
    run.outputName = "a\"b\\c<x";
    const std::string page = write();
    // The name a"b\c<x arrives with its quote and backslash escaped and the "<" written as \x3c.
    // Left plain, the quote would end the string, and a "<" could begin a closing script tag,
    // which the HTML parser obeys even inside a string.
    EXPECT_NE(page.find("const pictureName = \"a\\\"b\\\\c\\x3cx.png\";"), std::string::npos);
}

TEST_F(ReportPage, FolderInPlaceOfThePageIsReportedAndLeftAlone) {
    // A folder of the same name blocks the page without any change to permissions, so the failure
    // can be produced on any system.
    std::filesystem::create_directory("latest.html");
    EXPECT_EQ(failedWrite(), std::string(kWriteError) + "latest.html");
    EXPECT_EQ(logText, "[INFO] Start assembling html\n[ERROR] Failed to open html for writing.\n");
    EXPECT_TRUE(std::filesystem::is_directory("latest.html"));
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"latest.html"}));
}

TEST_F(ReportPage, PageThatCannotBeCreatedKeepsThePreviousOne) {
    if (const auto missing = missingFixture(SystemFixture::RemovedWorkingFolder)) GTEST_SKIP() << *missing;
    // Has to happen before the working folder is taken away; the scope below then ends before the
    // file is read back by its relative name.
    writeFileBytes("latest.html", "previous page");
    std::string error;
    {
        const RemovedWorkingFolder nowhere;
        error = failedWrite();
    }
    EXPECT_EQ(error, std::string(kWriteError) + "latest.html");
    EXPECT_EQ(logText, "[INFO] Start assembling html\n[ERROR] Failed to open html for writing.\n");
    EXPECT_EQ(readFileBytes("latest.html"), "previous page");
}

TEST_F(ReportPage, FailedWriteKeepsThePreviousPageAndLogsNoSummary) {
    if (const auto missing = missingFixture(SystemFixture::FileSizeLimit)) GTEST_SKIP() << *missing;
    writeFileBytes("latest.html", "previous page");
    std::string error;
    {
        // 4096 bytes are far less than a page with its styles and the embedded library, so the
        // file can be opened but not completed. The limit is confined to this block so that it no
        // longer applies to the checks.
        const FileSizeLimit limit(4096);
        error = failedWrite();
    }
    // A full disk is said as such, not blamed on permissions.
    EXPECT_EQ(error, std::string(kNoSpaceError) + "latest.html");
    // "Failed to write" instead of "Failed to open" shows that the error came after opening. The
    // four count lines are absent because they belong to a finished page.
    EXPECT_EQ(logText, "[INFO] Start assembling html\n[ERROR] Failed to write html.\n");
    EXPECT_EQ(readFileBytes("latest.html"), "previous page");
    // The listing also proves that no partly written file stays behind.
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"latest.html"}));
}

TEST_F(ReportPage, WriteFailingInTheMiddleOfALongPageKeepsThePreviousOneAndNoTemporaryFile) {
    if (const auto missing = missingFixture(SystemFixture::FileSizeLimit)) GTEST_SKIP() << *missing;
    // Far more markup than the writer gathers before its first write to the file, in a view short
    // enough to be written as markup.
    TimelinePlay longTitled{"key", everyKindOfUpdate()};
    longTitled.shown.title.assign(6000, 'x');
    // Exactly the largest number of rows still written as markup; one more could turn the view
    // into data. With titles of 6000 characters each, this gives millions of characters.
    std::vector<TimelinePlay> plays(kLargestMarkupView, longTitled);
    // Each play gets its own second, and the highest date still fits in 32 bits.
    for (std::size_t i = 0; i < plays.size(); ++i) plays[i].date = 1'800'000'000 + static_cast<std::int32_t>(i);
    // A trial write without a limit proves the page really exceeds two buffers; otherwise the rest
    // would not test a failure in the middle. It leaves a real latest.html, which the next step
    // overwrites with the known text.
    ASSERT_GT(write({}, plays).size(), 2 * PageStream::kDefaultCapacity);

    writeFileBytes("latest.html", "previous page");
    CapturedLog log;
    {
        // A quarter of the buffer size, so the first full buffer already goes past the limit while
        // most of the page is still to come.
        const FileSizeLimit limit(PageStream::kDefaultCapacity / 4);
        UpdateView timeline = timelineOf(plays);
        const Expected<void> written = writeReportPage(frame(), {}, oneTable(), {}, timeline, noHistory);
        ASSERT_FALSE(written.hasValue());
        EXPECT_EQ(written.failure().detail, std::string(kNoSpaceError) + "latest.html");
        // Reaching the size limit reports file_too_large, and the user sees the same message as
        // for a full disk.
        EXPECT_EQ(written.failure().status, std::errc::file_too_large);
    }
    EXPECT_EQ(log.text(),
              "[INFO] Start assembling html\n[INFO] Assembling timeline string...\n[ERROR] Failed to write "
              "html.\n");
    EXPECT_EQ(readFileBytes("latest.html"), "previous page");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::filesystem::path>{"latest.html"});
}

TEST_F(ReportPage, ANewPageReplacesThePreviousOne) {
    writeFileBytes("latest.html", "previous page");
    // The old text is shorter than the page and would show at its start if the new page were
    // appended to it.
    const std::string page = write();
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
}
