#include "side_reports/clear_status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "backends/registry.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "os/utf8_path.h"
#include "side_reports/clear_status_page.h"
#include "side_reports/side_report_fixture.h"
#include "sources/beatoraja/clear_standings.h"
#include "support/captured_log.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One best-score row: a gauge mode's clear, EX score (as PGREATs and a GREAT), BP and notes.
std::string bestSql(const std::string& sha256, std::int32_t mode, std::int32_t clear, std::int32_t pgreats,
                    std::int32_t bp, std::int32_t notes = 1000) {
    return "INSERT INTO score (sha256, mode, clear, epg, lpg, egr, lgr, notes, minbp) VALUES (" + sqlText(sha256) +
           ", " + std::to_string(mode) + ", " + std::to_string(clear) + ", " + std::to_string(pgreats) +
           ", 0, 1, 0, " + std::to_string(notes) + ", " + std::to_string(bp) + ");";
}

// A ".bmt" table in the installation's table folder from its folder and course JSON; its path as
// the settings hold it.
std::string writeTable(const BeatorajaInstall& install, const std::string& fileName, const std::string& folders,
                       const std::string& courses = "[]") {
    const std::filesystem::path file = install.root / "table" / fileName;
    std::filesystem::create_directories(file.parent_path());
    writeFileBytes(file, gzipBytes("{\"name\": \"" + fileName + "\", \"folder\": " + folders +
                                   ", \"course\": " + courses + "}"));
    return os::utf8FromPath(file);
}

const ListedChart* findChart(const ListedLevel& level, const std::string& title) {
    for (const ListedChart& chart : level.charts) {
        if (chart.title == title) return &chart;
    }
    return nullptr;
}

class BeatorajaClearStandingsTest : public ::testing::Test {
protected:
    void SetUp() override { takeWarnings(); }

    ScopedWorkingFolder folder;
    BeatorajaInstall install;
    CapturedLog log;
};

// How each kind of table entry finds the player's best: by SHA-256 where the table gives one, else
// through the MD5 of the song data; the best of every value over the chart's gauge modes.
TEST_F(BeatorajaClearStandingsTest, EveryEntryFindsItsBestOverAllModes) {
    const std::string a = fakeHash(1), b = fakeHash(2), c = fakeHash(3), lacking = fakeHash(4);
    runSql(install.songData, songSql(a, "md5a", "Alpha", "[SPA]", 1200) + songSql(b, "md5b", "Beta") +
                                 songSql(c, "md5c", "Gamma"));
    runSql(install.scoreDb, bestSql(a, 0, Easy, 900, 30, 1100) + bestSql(a, 1, ExHard, 800, 12, 1100) +
                                bestSql(b, 0, Max, 1000, 0) + bestSql(c, 0, Failed, 100, 400));
    std::string upperB = b;
    for (char& digit : upperB) digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    const std::string file = writeTable(
        install, "t.bmt",
        "[{\"name\": \"★10\", \"songs\": [{\"md5\": \"MD5A\", \"title\": \"table alpha\"},"
        " {\"sha256\": \"" + upperB + "\", \"title\": \"table beta\"}, {\"md5\": \"md5c\", \"title\": \"c\"}]},"
        " {\"name\": \"★2\", \"songs\": [{\"md5\": \"md5c\", \"title\": \"c\"}, {\"md5\": \"none\", \"sha256\": \"" +
            lacking + "\", \"title\": \"Not Owned\"}]}]");

    std::vector<TableListing> listings = readBeatorajaTableListings({{"表", file}});
    ASSERT_FALSE(readBeatorajaListedSongs(install.songData, listings));
    ASSERT_FALSE(readBeatorajaStandings(install.scoreDb, listings));
    ASSERT_EQ(listings.size(), 1u);
    const TableListing& listing = listings[0];
    EXPECT_EQ(listing.name, "表");
    ASSERT_EQ(listing.levels.size(), 2u);
    // The file's order, not an order of the labels.
    EXPECT_EQ(listing.levels[0].label, "★10");
    EXPECT_EQ(listing.levels[1].label, "★2");

    struct Expected {
        int level;
        const char* title;
        std::int32_t clear;
        std::int32_t bp;
        std::int32_t score;
        std::int32_t notes;
    } cases[] = {
        // MD5 only, in upper case: found through the song data; the song data's title and notes.
        {0, "Alpha [SPA]", ExHard, 12, 1801, 1200},
        // SHA-256 only, in upper case.
        {0, "Beta", Max, 0, 2001, 1000},
        // Listed at two levels: counted at both.
        {0, "Gamma", Failed, 400, 201, 1000},
        {1, "Gamma", Failed, 400, 201, 1000},
        // Not in the player's song data: the table's title, never played.
        {1, "Not Owned", NoPlay, kUnknownBp, -1, -1},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.title);
        const ListedChart* chart = findChart(listing.levels[expected.level], expected.title);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->best.clear, expected.clear);
        EXPECT_EQ(chart->best.bp, expected.bp);
        EXPECT_EQ(chart->best.score, expected.score);
        EXPECT_EQ(chart->best.notes, expected.notes);
    }
    // The hashes the update record keys its lines by are filled in.
    EXPECT_EQ(findChart(listing.levels[0], "Beta")->md5, "md5b");
    EXPECT_EQ(findChart(listing.levels[0], "Alpha [SPA]")->sha256, a);
}

TEST_F(BeatorajaClearStandingsTest, CoursesAreFoundByTheirMembersInPlayOrder) {
    const std::string a = fakeHash(11), b = fakeHash(12);
    runSql(install.songData, songSql(a, "md5a", "A") + songSql(b, "md5b", "B"));
    runSql(install.scoreDb, bestSql(b + a, 10000, Hard, 1500, 40, 2000) + bestSql(a + b, 10000, Easy, 900, 90, 2000) +
                                bestSql(a + b, 10010, Normal, 800, 80, 2000));
    const std::string file = writeTable(
        install, "t.bmt", "[]",
        "[{\"name\": \"段位 1\", \"hash\": [{\"md5\": \"md5a\"}, {\"md5\": \"md5b\"}]},"
        " {\"name\": \"段位 2\", \"hash\": [{\"md5\": \"md5a\"}, {\"md5\": \"unknown\"}]}]");
    std::vector<TableListing> listings = readBeatorajaTableListings({{"表", file}});
    ASSERT_FALSE(readBeatorajaListedSongs(install.songData, listings));
    ASSERT_FALSE(readBeatorajaStandings(install.scoreDb, listings));
    ASSERT_EQ(listings[0].courses.size(), 2u);
    const ListedCourse& known = listings[0].courses[0];
    EXPECT_EQ(known.name, "段位 1");
    EXPECT_EQ(known.key, a + b);
    EXPECT_EQ(known.best.clear, Normal);
    EXPECT_EQ(known.best.bp, 80);
    // A member the song data lacks leaves the course unnamed and unplayed.
    EXPECT_EQ(listings[0].courses[1].key, "");
    EXPECT_EQ(listings[0].courses[1].best.clear, NoPlay);
}

TEST_F(BeatorajaClearStandingsTest, UnreadableTablesAreListedWithTheirWarningAndMissingDatabasesFail) {
    const std::string good = writeTable(install, "good.bmt", "[{\"name\": \"sl1\", \"songs\": [{\"md5\": \"x\"}]}]");
    writeFileBytes(install.root / "table" / "broken.bmt", gzipBytes("{\"folder\": ["));
    const std::vector<TableListing> listings = readBeatorajaTableListings(
        {{"Broken", (install.root / "table" / "broken.bmt").string()}, {"Good", good}, {"Gone", "nowhere.bmt"}});
    ASSERT_EQ(listings.size(), 3u);
    EXPECT_FALSE(listings[0].readable);
    EXPECT_TRUE(listings[1].readable);
    EXPECT_FALSE(listings[2].readable);
    EXPECT_EQ(listings[2].name, "Gone");
    const std::vector<std::string> warnings = takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(contains(warnings[0], "難易度表の解析に失敗しました: Broken")) << warnings[0];
    EXPECT_TRUE(contains(warnings[0], "(この表のクリア状況は表示されません)")) << warnings[0];

    std::vector<TableListing> empty;
    std::filesystem::remove(install.scoreDb);
    EXPECT_EQ(readBeatorajaStandings(install.scoreDb, empty).value(), ENOENT);
    std::filesystem::remove(install.songData);
    EXPECT_EQ(readBeatorajaListedSongs(install.songData, empty).value(), ENOENT);

    const Expected<std::vector<TableListing>> read =
        playerBackend(Backend::beatoraja).readTableListings({{"Good", good}}, install.songData);
    ASSERT_FALSE(read.hasValue());
    EXPECT_EQ(read.failure().status, std::errc::no_such_file_or_directory);
    EXPECT_EQ(read.failure().detail, "the song data could not be read: " + install.songData.string());
}

ListedChart chartAt(const std::string& md5, std::int32_t clear) {
    ListedChart chart;
    chart.md5 = md5;
    chart.best.clear = clear;
    return chart;
}

ReportEntry lampRise(std::int32_t oldClear, std::int32_t clear) {
    ReportEntry entry;
    entry.oldClear = oldClear;
    entry.clear = clear;
    return entry;
}

TEST(LampCounting, EveryLampHasItsKindFromTheBestDown) {
    const std::pair<std::int32_t, std::size_t> cases[] = {
        {Max, 0},     {Perfect, 1},         {FullCombo, 2},       {ExHard, 3}, {Hard, 4},    {Normal, 5},
        {Easy, 6},    {LightAssistEasy, 7}, {AssistEasy, 7},      {Failed, 8}, {NoPlay, 9},  {-1, 9},
        {11, 9},
    };
    for (const auto& [clear, kind] : cases) EXPECT_EQ(lampKindOf(clear), kind) << clear;
}

TEST(LampCounting, ThePeriodMovesAChartOnceFromItsLampBeforeThePeriod) {
    const std::vector<ListedChart> charts{chartAt("risen", Hard), chartAt("twice", ExHard), chartAt("same", Easy),
                                          chartAt("assist", LightAssistEasy), chartAt("behind", Failed),
                                          chartAt("", NoPlay), chartAt("fell", Easy)};
    ReportMap improvements{
        {"risen", lampRise(Easy, Hard)},
        // Improved twice in the period: the merged line runs from the lamp before the first rise.
        {"twice", lampRise(Failed, ExHard)},
        // A better score without a better lamp changes no count.
        {"same", lampRise(Easy, Easy)},
        // Both assist lamps are one kind.
        {"assist", lampRise(AssistEasy, LightAssistEasy)},
        // The best the player's score.db holds may lag behind the period's rise.
        {"behind", lampRise(Failed, Normal)},
        {"fell", lampRise(Hard, Easy)},
    };
    const LampCounts counts = countLamps(charts, improvements);
    EXPECT_EQ(counts.total(), 7);
    const std::array<std::int32_t, kLampKinds> now{0, 0, 0, 1, 1, 1, 2, 1, 0, 1};
    const std::array<std::int32_t, kLampKinds> change{0, 0, 0, 1, 1, 1, -1, 0, -2, 0};
    EXPECT_EQ(counts.charts, now);
    EXPECT_EQ(counts.change, change);
    EXPECT_EQ(counts.cleared(), 5);
    EXPECT_TRUE(counts.changed());
    EXPECT_FALSE(countLamps(charts, {}).changed());
}

TEST(ClearStatusPage, OutsideTextsAreEscapedAndEveryBarAddsUpToItsLevel) {
    TableListing listing{"<Table> & \"co\"", true, {}, {}};
    listing.levels.push_back({"★<1>", {chartAt("a", Hard), chartAt("b", Hard), chartAt("c", NoPlay)}});
    listing.levels[0].charts[0].title = "Rock & <Roll> 'Live'";
    ListedCourse course;
    course.name = "段位 <1>";
    course.key = "course";
    course.best.clear = Failed;
    listing.courses.push_back(course);
    const std::string page = renderClearStatus({listing, TableListing{"Gone", false, {}, {}}},
                                               {{"a", lampRise(Easy, Hard)}, {"course", lampRise(NoPlay, Easy)}},
                                               "2026/12/15", "clear.png");
    EXPECT_TRUE(contains(page, "&lt;Table&gt; &amp; &quot;co&quot;"));
    EXPECT_TRUE(contains(page, "<span class=\"level-label\">★&lt;1&gt;</span><span class=\"level-count\">3譜面</span>"
                               "<span class=\"clear-rate\">クリア率 66.7%</span>"));
    EXPECT_TRUE(contains(page, "<td class=\"title\">Rock &amp; &lt;Roll&gt; &apos;Live&apos;</td>"));
    EXPECT_TRUE(contains(page, "HARD 2 <span class=\"change up\">(+1)</span>"));
    EXPECT_TRUE(contains(page, "EASY 0 <span class=\"change down\">(-1)</span>"));
    // A course the period raised shows at its new lamp.
    EXPECT_TRUE(contains(page, "<td class=\"title\">段位 &lt;1&gt;</td><td class=\"lamp\"><span class=\"swatch lamp-easy\" aria-hidden=\"true\"></span>EASY"));
    EXPECT_TRUE(contains(page, "<div class=\"table-head\"><h2 id=\"table2\">Gone</h2></div>\n<p class=\"unreadable\">"));
    // The index at the top leads to each table.
    EXPECT_TRUE(contains(page, "<li><a href=\"#table1\">&lt;Table&gt; &amp; &quot;co&quot;</a></li>\n"
                               "    <li><a href=\"#table2\">Gone</a></li>\n"));
    EXPECT_TRUE(contains(page, "</span></h2><button class=\"table-picture-btn\" type=\"button\""));
    EXPECT_TRUE(contains(page, "( ) 内は 2026/12/15 の更新による増減"));
    EXPECT_TRUE(contains(page, "const pictureName = \"clear.png\";"));
    // The bar's segments are the level's counts.
    EXPECT_TRUE(contains(page,
                         "<span class=\"segment lamp-hard\" style=\"flex-grow: 2\" data-count=\"2\" title=\"HARD 2\"></span>"
                         "<span class=\"segment lamp-noplay\" style=\"flex-grow: 1\" data-count=\"1\" title=\"NO PLAY 1\"></span>"));
}

class ClearStatusRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        live.playerFolder = install.playerFolder.string();
        live.openOutput = false;
    }

    ScopedWorkingFolder folder;
    BeatorajaInstall install;
    CapturedLog log;
    Settings live = defaultSettings();
    RunContext run;
};

// The page counts what the update record of the same settings reports: the day's rise is a change,
// an older one is not.
TEST_F(ClearStatusRunTest, ChangesAreThoseOfTheUpdateRecordsPeriod) {
    const std::string today = fakeHash(21), earlier = fakeHash(22);
    runSql(install.songData, songSql(today, "md5t", "Today") + songSql(earlier, "md5e", "Earlier"));
    runSql(install.scoreDb, bestSql(today, 0, Hard, 900, 20) + bestSql(earlier, 0, Easy, 900, 20));
    runSql(install.scoreLog, logSql({earlier, localTime(2026, 12, 1, 20), 0, Easy, Failed}) +
                                 logSql({today, localTime(2026, 12, 3, 9), 0, Normal, Easy}) +
                                 logSql({today, localTime(2026, 12, 3, 21), 0, Hard, Normal}));
    live.tables = {{"Insane", writeLevelTable(install, "insane.bmt", {{"★1", {"md5t", "md5e"}}}).string()}};

    writeClearStatus(live, run, playerBackend(Backend::beatoraja));
    const std::string page = readFileBytes("clear.html");
    EXPECT_TRUE(contains(page, "( ) 内は 2026/12/03 の更新による増減"));
    EXPECT_TRUE(contains(page, "HARD 1 <span class=\"change up\">(+1)</span>"));
    EXPECT_TRUE(contains(page, "EASY 1 <span class=\"change down\">(-1)</span>"));
    // The rise of 12/01 lies before the period: no FAILED count moved.
    EXPECT_FALSE(contains(page, "FAILED 0"));
    EXPECT_TRUE(contains(log.text(), "[INFO] Successfully generated clear.html\n"));
    // Reading only: the snapshot the update record takes is not taken.
    EXPECT_FALSE(std::filesystem::exists("score.db"));
}

// Listings are read again when a table or the song data changes, and kept only when they were
// read without a warning from files that had settled.
TEST_F(ClearStatusRunTest, TheTablesListingsAreKeptWhileTheirFilesAreUnchanged) {
    const auto settle = [](const std::filesystem::path& file, std::chrono::minutes age) {
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
    };
    const std::string chart = fakeHash(31);
    runSql(install.songData, songSql(chart, "md5k", "Kept"));
    runSql(install.scoreDb, bestSql(chart, 0, Hard, 900, 20));
    const std::filesystem::path table = writeLevelTable(install, "insane.bmt", {{"★1", {"md5k"}}});
    live.tables = {{"Insane", table.string()}};
    settle(table, std::chrono::minutes(90));
    settle(install.songData, std::chrono::minutes(90));
    const PlayerBackend& backend = playerBackend(Backend::beatoraja);

    writeClearStatus(live, run, backend);
    ASSERT_TRUE(std::filesystem::exists("clear_tables.cache"));
    writeClearStatus(live, run, backend);
    EXPECT_TRUE(contains(log.text(), "[INFO] The tables and the song data are unchanged; using clear_tables.cache\n"));
    EXPECT_TRUE(contains(readFileBytes("clear.html"), "<td class=\"title\">Kept</td>"));

    // Renamed in the song data this moment: read again, and not kept until the file has settled.
    runSql(install.songData, "UPDATE song SET title = 'Renamed';");
    const std::string keptBytes = readFileBytes("clear_tables.cache");
    writeClearStatus(live, run, backend);
    EXPECT_TRUE(contains(readFileBytes("clear.html"), "<td class=\"title\">Renamed</td>"));
    EXPECT_EQ(readFileBytes("clear_tables.cache"), keptBytes);
    settle(install.songData, std::chrono::minutes(60));
    writeClearStatus(live, run, backend);
    EXPECT_NE(readFileBytes("clear_tables.cache"), keptBytes);

    // A table read with a warning is read again each time, so that its warning is shown each time.
    std::filesystem::remove("clear_tables.cache");
    writeFileBytes(install.root / "table" / "broken.bmt", gzipBytes("{\"folder\": ["));
    settle(install.root / "table" / "broken.bmt", std::chrono::minutes(90));
    live.tables.push_back({"Broken", (install.root / "table" / "broken.bmt").string()});
    writeClearStatus(live, run, backend);
    EXPECT_FALSE(std::filesystem::exists("clear_tables.cache"));
    EXPECT_EQ(takeWarnings().size(), 1u);
}

TEST_F(ClearStatusRunTest, AMissingPlayerFolderFailsWithTheUpdateRecordsMessageAndWritesNothing) {
    live.playerFolder = "nowhere";
    try {
        writeClearStatus(live, run, playerBackend(Backend::beatoraja));
        FAIL() << "no failure";
    } catch (const UserError& failure) {
        EXPECT_EQ(std::string(failure.what()), "プレイヤーフォルダが設定されていないか、見つかりません。\nnowhere");
    }
    EXPECT_FALSE(std::filesystem::exists("clear.html"));
}

}  // namespace
