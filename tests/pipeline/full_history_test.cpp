/*
 * Checks how the full history timeline is built from a player's recorded plays. A test fills small
 * SQLite databases in its own working folder, sets the reported period, and then either builds the
 * timeline markup as text or writes a whole report page. The plays come from results.db, from
 * beatoraja's scoredatalog.db when results.db is absent, or from a BMZ profile's score.db, and
 * their titles come from a song database. Settings, run context and backend are read when the view
 * is built, so a test must set them first. A view that cannot be built shows up as empty text, and
 * the log lines and warnings tell the reasons apart.
 */
#include "pipeline/full_history.h"

#include <gtest/gtest.h>

#include "backends/registry.h"
#include "base/warnings.h"
#include "pipeline/run_context.h"
#include "report/fragments.h"
#include "report/report_page.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "sources/beatoraja/results_history.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/working_folder.h"
#include "tables/course_cache.h"

namespace {

std::string resultSql(const std::string& sha256, std::int64_t date, int clear, int exscore, int misses,
                      int mode = 0) {
    // ebd, lbd, epr, lpr, ems, lms: the misses spread over all six.
    const std::string share = std::to_string(misses / 6);
    // The last column takes the remainder, so the six always add up to the given count: 20 misses
    // give a share of 3 and a rest of 5, and 5 x 3 + 5 = 20.
    const std::string rest = std::to_string(misses - 5 * (misses / 6));
    return "INSERT INTO bms_results (sha256, clear, exscore, ebd, lbd, epr, lpr, ems, lms, mode, date) "
           "VALUES (" +
           sqlText(sha256) + ", " + std::to_string(clear) + ", " + std::to_string(exscore) + ", " + share +
           ", " + share + ", " + share + ", " + share + ", " + share + ", " + rest + ", " +
           std::to_string(mode) + ", " + std::to_string(date) + ");";
}

// One row of beatoraja's play log: PGREATs and GREATs split into early and late, the misses
// spread over the six BP columns as above.
std::string playLogSql(const std::string& sha256, std::int64_t date, int clear, int pgreats, int greats,
                       int misses, int mode = 0) {
    // Returns two SQL values, early then late. An odd count leaves the extra one on the late side,
    // so 301 becomes 150 and 151 and the sum is kept.
    const auto half = [](int count) {
        return std::to_string(count / 2) + ", " + std::to_string(count - count / 2);
    };
    const std::string share = std::to_string(misses / 6);
    const std::string rest = std::to_string(misses - 5 * (misses / 6));
    // The two 7s are the early and late GOODs. They are not zero, so a reader that counted them
    // into the EX score or the BP would miss the numbers the tests expect.
    return "INSERT INTO scoredatalog (sha256, mode, clear, epg, lpg, egr, lgr, egd, lgd, ebd, lbd, epr, lpr, "
           "ems, lms, notes, minbp, date) VALUES (" +
           sqlText(sha256) + ", " + std::to_string(mode) + ", " + std::to_string(clear) + ", " +
           half(pgreats) + ", " + half(greats) + ", 7, 7, " + share + ", " + share + ", " + share + ", " +
           share + ", " + share + ", " + rest + ", 1000, " + std::to_string(misses) + ", " +
           std::to_string(date) + ");";
}

// Gives each test a fresh installation, log and working folder. Tests change the settings, run and
// backend members in place before they call one of the build helpers.
class HistoryTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taking the warnings also empties the list. Without this, warnings left by an earlier
        // test in the same process would end up in the exact comparisons below.
        takeWarnings();
        live.playerFolder = install.playerFolder.string();
        live.report.showMinBp = true;
        live.report.showBestScore = true;
    }

    // The view of the player in the settings, its charts looked up in `songDbPath`.
    std::optional<HistoryView> historyView(const std::filesystem::path& songDbPath) {
        const PlayerBackend& player = playerBackend(backend);
        // No tables are passed, and the levels and known charts start anew on each call, so a
        // second build in the same test cannot use charts looked up by the first.
        TableLevels levels = tableLevelsOf(player, {}, songDbPath);
        KnownCharts known;
        return readFullHistory(player, live.playerFolder, songDbPath, reportedPeriod(live, run), levels, known);
    }

    // The view's markup as text, without the element around the items.
    std::string buildHistoryTimeline(const std::filesystem::path& songDbPath) {
        return streamed([&](PageStream& stream) {
            // An absent view appends nothing, so the result is the empty string that the tests
            // compare with.
            if (const std::optional<HistoryView> view = historyView(songDbPath))
                appendHistoryTimeline(stream, {}, *view, live.report);
        });
    }
    std::string build() { return buildHistoryTimeline(install.songData); }

    void writePage() {
        UpdateView noTimeline;
        // The history view is handed over as a callable rather than a finished view. The other
        // inputs stay empty, which leaves the history timeline as the part of the page under test.
        EXPECT_TRUE(writeReportPage({reportedPeriod(live, run), run.outputName, live.report}, {}, LevelNames(),
                                    PlayerTotals{}, noTimeline, [&] { return historyView(install.songData); })
                        .hasValue());
    }

    Settings live = defaultSettings();
    RunContext run;

    Backend backend = Backend::beatoraja;

    // Relative names such as "results.db" resolve inside this folder. Members are constructed in
    // declaration order and destroyed in reverse, so it exists before the installation and the log
    // and outlives both.
    ScopedWorkingFolder folder;
    BeatorajaInstall install;
    CapturedLog log;
    const std::string kKnown = fakeHash(1);
    const std::string kNoNotes = fakeHash(2);
    const std::int64_t day = localTime(2024, 3, 1);
    // Built from install, so it has to be declared after it.
    const std::filesystem::path playLog = install.playerFolder / "scoredatalog.db";
};

}  // namespace

TEST_F(HistoryTimelineTest, MissingResultsDbWarnsWithTheAbsolutePathItWasExpectedAt) {
    // A play log at this place would be read instead, and the missing results.db would then be no
    // error.
    ASSERT_FALSE(std::filesystem::exists(playLog));  // nor beatoraja's own play log
    EXPECT_EQ(build(), "");
    EXPECT_TRUE(log.contains("[ERROR] results.db not found.\n"));
    // The reader looks for results.db relative to the working folder, but the warning must spell
    // out the full path.
    EXPECT_EQ(
        takeWarnings(),
        std::vector<std::string>{
            "全件タイムライン用の results.db が見つからないため、全件タイムラインは生成されません。\n  " +
            (folder.path() / "results.db").string()});
}

TEST_F(HistoryTimelineTest, RangeListsEveryPlayInsideBothEndsOldestFirst) {
    live.referenceMode = ReferenceMode::Range;
    live.rangeStart = day;
    // 86399 is 24 x 3600 - 1, the last second of a 24-hour range. Both ends belong to the range.
    live.rangeEnd = day + 86399;
    runSql(install.songData, songSql(kKnown, "md5known", "曲 <A>", "[SPA]", 1000) +
                                 songSql(kNoNotes, "md5zero", "ゼロ", "", 0));
    // Inserted out of date order, so the order of the items has to come from the dates. Three of
    // the five rows remain: day + 86400 is one second too late, and fakeHash(3) is not in the song
    // database. The chart without notes stays.
    runSql("results.db",
           std::string(kResultsSchema) + resultSql(kKnown, day + 86399, 6, 1800, 12) +
               resultSql(kKnown, day, 4, 1500, 30) + resultSql(kKnown, day + 86400, 7, 1900, 3) +
               resultSql(kNoNotes, day + 600, 5, 321, 0) + resultSql(fakeHash(3), day + 700, 5, 900, 1));
    const std::string text = build();
    EXPECT_EQ(countOf(text, "class=\"timeline-item\""), 3u);
    EXPECT_EQ(countOf(text, "曲 &lt;A&gt; [SPA]"), 2u);
    // The BP values identify the plays: 30 belongs to the one at the very start of the range, 12
    // to the one in its last second.
    const std::size_t first = text.find("BP:30");
    const std::size_t last = text.find("BP:12");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
    EXPECT_NE(text.find("<span class=\"lamp-score\">Score:321</span>"), std::string::npos);
    EXPECT_NE(text.find("<span class=\"lamp-bp\">BP:0</span>"), std::string::npos);
    // The "<" closes the number; a plain "BP:3" would also match the expected BP:30.
    EXPECT_EQ(text.find("BP:3<"), std::string::npos);  // the play after the range's end
    EXPECT_EQ(text.find("lamp-change"), std::string::npos);
    EXPECT_TRUE(log.contains("[INFO] Assembling full history timeline...\n"));
    EXPECT_TRUE(takeWarnings().empty());
}

// Six times 2147483647 is 12884901882, far beyond 32 bits. The sum must stop at the limit instead
// of wrapping, and likewise at the negative end.
TEST_F(HistoryTimelineTest, SixMissCountsAtThe32BitLimitStopAtIt) {
    runSql("results.db",
           std::string(kResultsSchema) +
               "INSERT INTO bms_results (sha256, clear, exscore, ebd, lbd, epr, lpr, ems, lms, mode, "
               "date) VALUES ('x', 1, 1, 2147483647, 2147483647, 2147483647, 2147483647, "
               "2147483647, 2147483647, 0, 1), ('y', 1, 1, -2147483648, -2147483648, -2147483648, "
               "-2147483648, -2147483648, -2147483648, 0, 2);");
    HistoryCollector collector;
    // A false result means success here.
    ASSERT_FALSE(readResultsHistory("results.db", reportedPeriod(live, run), collector));
    const PlayHistory history = collector.take();
    ASSERT_EQ(history.plays.size(), 2u);
    EXPECT_EQ(history.plays[0].bp, 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would not be a plain int expression.
    EXPECT_EQ(history.plays[1].bp, -2147483647 - 1);
}

// The play lies in the period, but no song row exists for it. Nothing is left to show, and this is
// not treated as a failure.
TEST_F(HistoryTimelineTest, PlaysOfUnknownChartsOnlyLeaveTheViewOutSilently) {
    run.periodStart = static_cast<std::int32_t>(day);
    runSql("results.db", std::string(kResultsSchema) + resultSql(fakeHash(9), day + 5, 5, 900, 1));
    EXPECT_EQ(build(), "");
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(HistoryTimelineTest, UnreadableDatabasesWarnAndLeaveTheViewOut) {
    run.periodStart = static_cast<std::int32_t>(day);
    // SQLite opens a file without checking its content, so the failure appears only when the first
    // statement is prepared, as the expected log line says.
    writeFileBytes("results.db", "not a database at all, just text that is long enough to be read");
    EXPECT_EQ(build(), "");
    EXPECT_TRUE(
        log.contains("[ERROR] SQL prepare error in history DB\n[ERROR] Fetching history db failed.\n"));
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{
                                  "results.db の読み込みに失敗したため、全件タイムラインは生成されません。"});

    std::filesystem::remove("results.db");
    // The history must now be readable and hold a play in the period, so that the build gets as
    // far as looking up the songs.
    runSql("results.db", std::string(kResultsSchema) + resultSql(kKnown, day + 5, 5, 900, 1));
    // The folder does not exist, so no database can be opened there.
    EXPECT_EQ(buildHistoryTimeline("nowhere/songdata.db"), "");
    EXPECT_TRUE(log.contains("[ERROR] Resolving history song info failed.\n"));
    EXPECT_EQ(
        takeWarnings(),
        std::vector<std::string>{
            "全件タイムラインの曲情報(songdata.db)の取得に失敗したため、全件タイムラインは生成されません。"});
}

// The only play is five seconds before the period. The log mentions it, but no warning is raised.
TEST_F(HistoryTimelineTest, EmptyPeriodIsLoggedOnly) {
    run.periodStart = static_cast<std::int32_t>(day);
    runSql("results.db", std::string(kResultsSchema) + resultSql(kKnown, day - 5, 5, 900, 1));
    EXPECT_EQ(build(), "");
    EXPECT_TRUE(log.contains("[WARN] History is empty.\n"));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(HistoryTimelineTest, BmzListsEveryLocalPlayOfTheProfile) {
    backend = Backend::BMZ;
    live.playerFolder = (folder.path() / "profile").string();
    run.periodStart = static_cast<std::int32_t>(day);
    std::filesystem::create_directories("profile");
    runSql("profile/score.db", kBmzScoreSchema);
    BmzPlay flip{kKnown, day + 60, "Hard", 1700, 8};
    // Same chart, but played with a double option; it must be listed beside the plain play.
    flip.doubleOption = "Flip";
    runSql("profile/score.db", bmzPlaySql({kKnown, day + 30, "Easy", 1600, 20}) + bmzPlaySql(flip));
    runSql("library.db", std::string(kBmzLibrarySchema) + bmzChartSql(kKnown, "ABC", "BMZ曲", "", 1000, 1));
    const std::string text = buildHistoryTimeline("library.db");
    EXPECT_EQ(countOf(text, "BMZ曲"), 2u);
    EXPECT_NE(text.find("BP:8"), std::string::npos);

    // The plays remain readable, so only the song lookup fails, and the warning names library.db
    // instead of songdata.db.
    std::filesystem::remove("library.db");
    EXPECT_EQ(buildHistoryTimeline("library.db"), "");
    EXPECT_EQ(
        takeWarnings(),
        std::vector<std::string>{
            "全件タイムラインの曲情報(library.db)の取得に失敗したため、全件タイムラインは生成されません。"});
}

TEST_F(HistoryTimelineTest, PageCarriesTheHiddenHistoryViewAfterTheOthers) {
    run.periodStart = static_cast<std::int32_t>(day);
    run.outputName = "page";
    runSql(install.songData, songSql(kKnown, "md5known", "曲", "", 1000));
    runSql("results.db", std::string(kResultsSchema) + resultSql(kKnown, day + 5, 5, 900, 1));
    writePage();
    const std::string page = readFileBytes("page.html");
    // Matches across line ends, which the page writes as CR LF, and requires the first item to
    // follow directly.
    const std::size_t view = page.find(
        "<div id=\"historyTimelineView\" class=\"timeline-wrapper\" style=\"display: none;\">\r\n"
        "    <div class=\"timeline\">\r\n        <div class=\"timeline-item\"");
    ASSERT_NE(view, std::string::npos);
    EXPECT_LT(page.find("id=\"diffView\""), view);
    EXPECT_LT(view, page.find("id=\"viewSwitch\""));

    live.report.historyTimeline = false;
    writePage();
    // The pattern includes the start of the class attribute, so it matches the element itself and
    // not other mentions of its id.
    EXPECT_EQ(readFileBytes("page.html").find("historyTimelineView\" class"), std::string::npos);
}

TEST_F(HistoryTimelineTest, APlainInstallationReadsEveryPlayOfThePeriodFromBeatorajasPlayLog) {
    live.referenceMode = ReferenceMode::Range;
    live.rangeStart = day;
    live.rangeEnd = day + 86399;
    const std::string second = fakeHash(4);
    runSql(install.songData, songSql(kKnown, "md5known", "曲", "", 1000) +
                                 songSql(kNoNotes, "md5zero", "ゼロ", "", 0) +
                                 songSql(second, "md5second", "二曲目", "", 500));
    // The course is keyed by the md5s of its charts joined in order, while its play below carries
    // the two sha256s joined in the same order.
    writeCourseCache({{"md5knownmd5second", "発狂段位 1"}});
    // Four of the six rows remain, the course among them; the last two are outside the range or of
    // an unknown chart. The chart without notes scores 2 x 100 + 21 = 221.
    runSql(playLog, std::string(kScoreDataLogSchema) + playLogSql(kKnown, day + 60, 4, 600, 301, 30) +
                        playLogSql(kKnown, day + 86399, 6, 700, 200, 12) +
                        playLogSql(kNoNotes, day + 600, 5, 100, 21, 0) +
                        playLogSql(kKnown + second, day + 900, 5, 1200, 300, 40, 10010) +
                        playLogSql(kKnown, day + 86400, 7, 900, 50, 3) +
                        playLogSql(fakeHash(3), day + 700, 5, 9, 9, 1));
    // Kept to prove at the end that reading leaves the player's own file unchanged.
    const auto before = readFileBytes(playLog);

    const std::string text = build();

    EXPECT_TRUE(log.contains("[INFO] results.db not found; reading the play history from scoredatalog.db\n"));
    EXPECT_FALSE(log.contains("[ERROR] results.db not found.\n"));
    EXPECT_TRUE(takeWarnings().empty());
    EXPECT_EQ(countOf(text, "class=\"timeline-item\""), 4u);
    // The leading space and the closing "<" keep the second chart's title, which contains the same
    // character, from matching.
    EXPECT_EQ(countOf(text, "<span class=\"title\"> 曲<"), 2u);
    EXPECT_NE(text.find("発狂段位 1"), std::string::npos);
    // EX score 2 x PGREAT + GREAT; BP the six bad, poor and miss counts.
    EXPECT_NE(text.find("<span class=\"lamp-score\">Score:221</span>"), std::string::npos);
    EXPECT_NE(text.find("<span class=\"lamp-bp\">BP:0</span>"), std::string::npos);
    // The course play: 40 misses are stored as five times 6 and one 10, then added up again.
    EXPECT_NE(text.find("BP:40<"), std::string::npos);
    const std::size_t first = text.find("BP:30<");
    const std::size_t last = text.find("BP:12<");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
    EXPECT_EQ(text.find("BP:3<"), std::string::npos);  // the play after the range's end
    EXPECT_EQ(readFileBytes(playLog), before);
}

TEST_F(HistoryTimelineTest, ResultsDbInTheWorkingFolderWinsOverThePlayLog) {
    run.periodStart = static_cast<std::int32_t>(day);
    runSql(install.songData, songSql(kKnown, "md5known", "曲", "", 1000));
    // The same play is in both databases with a different BP, so the number shown tells which one
    // was read.
    runSql(playLog, std::string(kScoreDataLogSchema) + playLogSql(kKnown, day + 5, 5, 800, 100, 17));
    runSql("results.db", std::string(kResultsSchema) + resultSql(kKnown, day + 5, 5, 900, 23));

    const std::string text = build();

    EXPECT_NE(text.find("BP:23<"), std::string::npos);
    EXPECT_EQ(text.find("BP:17<"), std::string::npos);
    EXPECT_FALSE(log.contains("scoredatalog")) << log.text();
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(HistoryTimelineTest, AnUnreadablePlayLogWarnsUnderItsOwnName) {
    run.periodStart = static_cast<std::int32_t>(day);
    // With bytes set, the file is written as raw text; with nullptr, the SQL creates a valid
    // database that lacks the expected table.
    struct Case {
        const char* name;
        std::string sql;
        const char* bytes;
    } cases[] = {
        {"not a database", "", "not a database at all, just text that is long enough to be read"},
        {"no play log table", "CREATE TABLE other (x INTEGER);", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file. On the first round there is none, and remove then just
        // returns false.
        std::filesystem::remove(playLog);
        if (c.bytes != nullptr)
            writeFileBytes(playLog, c.bytes);
        else
            runSql(playLog, c.sql);

        EXPECT_EQ(build(), "");

        EXPECT_TRUE(
            log.contains("[ERROR] SQL prepare error in history DB\n[ERROR] Fetching history db failed.\n"));
        // Taking the warnings in each round also leaves the list empty for the next case.
        EXPECT_EQ(takeWarnings(),
                  std::vector<std::string>{
                      "scoredatalog.db の読み込みに失敗したため、全件タイムラインは生成されません。"});
    }
}
