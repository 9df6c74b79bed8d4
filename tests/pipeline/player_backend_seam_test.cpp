// A player the program has never heard of, kept in memory: the report, the side pages and the
// table search work through the backend interface alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/usage.h"
#include "backends/registry.h"
#include "base/warnings.h"
#include "pipeline/report_run.h"
#include "pipeline/table_search_run.h"
#include "side_reports/side_report_runs.h"
#include "sources/player_backend.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"
#include "tables/fake_search_page.h"

namespace {

// Two distinct chart hashes. kChart is what the period's updates and the play counts refer to, and
// kOther appears in the play history, so a song on a page tells which call supplied it.
const std::string kChart(64, 'c');
const std::string kOther(64, 'd');

// Ignores the paths it is given wherever real data would be read and answers with fixed values,
// each distinctive enough to be recognised on a page. The interface's methods are const, so what a
// run passed in is recorded in mutable members that the tests read afterwards.
class MemoryBackend final : public PlayerBackend {
public:
    const PlayerTexts& texts() const override {
        // Static, because the caller receives a reference that must outlive the call. The
        // "_memory" text ends up in file names such as calendar_memory.html and
        // latest_memory.html.
        static constexpr PlayerTexts kTexts{"Memory",         "_memory",         "songs.db",     "memory/*",
                                            "a memory folder", "invalid folder", "no folder\n", "no statistics\n",
                                            "no log\n",        "no songs\n",      "unreadable log\n",
                                            "unreadable songs\n"};
        return kTexts;
    }
    std::filesystem::path scoreLogPath(const std::filesystem::path& folder) const override {
        return folder / "log.db";
    }
    std::filesystem::path scoreDatabasePath(const std::filesystem::path& folder) const override {
        return folder / "score.db";
    }
    std::filesystem::path songDatabasePath(const std::filesystem::path& folder) const override {
        return folder / "songs.db";
    }
    std::vector<DifficultyTable> usableTables(std::vector<DifficultyTable> chosen) const override { return chosen; }

    PlayerTotals readTotals(const std::filesystem::path&, const std::filesystem::path&, const Period&, KnownCharts&,
                            PeriodStart&) const override {
        // The first number is the one looked for on the report, where it appears with a thousands
        // separator: 1234 becomes "1,234".
        return {1234, 99999, 0, 0};
    }
    FetchStatus readUpdates(const std::filesystem::path&, const Period&, UpdateLog& log,
                            PeriodStart& found) const override {
        // Hands back the start it found through the out parameter. The report run has to carry
        // this value on, both into run.periodStart and into the period it gives readHistory.
        found = periodStart;
        log.charts.push_back({PlayChange{.mode = 0}, kChart});
        // The play lies 60 after the period's start, so it falls inside the period.
        log.plays.push_back({{6, 4, 10, 30, 1500, 1200, 0, periodStart + 60}, 0});
        return fetchSuccess();
    }
    FetchStatus lookUpCharts(const std::filesystem::path&, const std::filesystem::path&,
                             const std::vector<UpdateRecord>&, KnownCharts&,
                             std::vector<SongInfo>& songs) const override {
        // Gives both songs whatever updates were asked about. The page joins title and subtitle
        // into "記憶の曲 [MEM]", and the md5 is the key by which readLevelMaps supplies the level:
        // "md5c" leads to m7.
        songs = {{kChart, "md5c", "記憶の曲", "[MEM]", 1000}, {kOther, "md5d", "Other", "", 800}};
        return fetchSuccess();
    }
    Expected<PlayHistory> readHistory(const std::filesystem::path&, const std::filesystem::path&, const Period& period,
                                      KnownCharts&) const override {
        // Keeps the start it was asked for, so a test can compare it with the one readUpdates
        // reported.
        historyStart = period.start;
        PlayHistory history;
        UpdateRecord chart;
        chart.chartHash = kOther;
        chart.mode = 0;
        history.charts.push_back(chart);
        // Placed relative to the period that was asked for, so the play stays inside it whatever
        // start the run passes.
        history.plays.push_back({0, 5, kUnknownBp, 700, period.start + 30});
        history.songs = {{kOther, "md5d", "Other", "", 800}};
        return history;
    }
    void saveSnapshot(const std::filesystem::path& folder) const override { snapshots.push_back(folder); }
    std::optional<std::int64_t> newestStatisticsDate(const std::filesystem::path&) const override {
        return std::nullopt;
    }
    Expected<std::vector<RankingEntry>> readPlaycounts(const std::filesystem::path&) const override {
        // Carries a hash and a count but no title or level. A ranking page therefore has to get
        // those from lookUpCharts and readLevelMaps.
        return std::vector<RankingEntry>{{kChart, 42}};
    }
    Expected<CalendarDays> readCalendarDays(const std::filesystem::path&) const override {
        return CalendarDays{{"2026-12-01", 777}};
    }
    TableSearchResult searchTables(const std::string&, SearchButton) const override {
        return {{foundTable("記憶表", "memory://table")}, kSearchDone, false, {}};
    }
    std::vector<LevelMap> readLevelMaps(const std::vector<DifficultyTable>& tables,
                                        const std::filesystem::path&) const override {
        // One map for each table asked about, all with the same two entries, so the result has the
        // size of the input even when no table is selected.
        std::vector<LevelMap> maps(tables.size());
        for (LevelMap& levels : maps) {
            levels.list("md5c", "m7");
            levels.list("md5d", "m2");
        }
        return maps;
    }
    Expected<std::vector<TableListing>> readTableListings(const std::vector<DifficultyTable>& tables,
                                                          const std::filesystem::path&) const override {
        std::vector<TableListing> listings;
        for (const DifficultyTable& table : tables) {
            // Each table gets its own name back with a single level m7 holding a single chart, the
            // one whose md5 is also in the level maps.
            listings.push_back({table.name, true, {{"m7", {{"md5c", "", "表の曲", {}}}}}, {}});
        }
        return listings;
    }
    std::vector<std::filesystem::path> listingSources(const std::vector<DifficultyTable>&,
                                                      const std::filesystem::path&) const override {
        return {};
    }
    FetchStatus readStandings(const std::filesystem::path&, std::vector<TableListing>& listings) const override {
        for (TableListing& listing : listings) {
            for (ListedLevel& level : listing.levels) {
                // Fills the caller's listings in place, giving the same best result to whatever
                // charts they contain.
                for (ListedChart& chart : level.charts) chart.best = {Hard, 10, 1500, 1000};
            }
        }
        return fetchSuccess();
    }

    // Public so that tests can compare against it. Its date is the one expected in the report's
    // heading, 2026/12/01.
    std::int64_t periodStart = localTime(2026, 12, 1);
    mutable std::int64_t historyStart = 0;
    mutable std::vector<std::filesystem::path> snapshots;
};

// Supplies an empty working folder with the three player files, a selection of one table and a
// fresh backend for each test. The files are empty, so whatever appears on a page must have come
// from MemoryBackend.
class PlayerBackendSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Discards warnings left over from earlier tests, so that a later check for none speaks of
        // this test alone.
        takeWarnings();
        // The operations check that the player's files are there before anything is read.
        for (const char* file : {"player/score.db", "player/log.db", "player/songs.db"}) writeFileBytes(file, "");
        live.playerFolder = "player";
        live.tables = {{"記憶表", "memory://table"}};
        run.outputName = "page";
        live.openOutput = false;
    }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // relative paths in SetUp and in the tests resolve inside it.
    ScopedWorkingFolder folder;
    CapturedLog log;
    RecordingPlatform platform;
    MemoryBackend backend;
    Settings live = defaultSettings();
    RunContext run;
};

}  // namespace

// Runs the report and then the snapshot, and looks for one trace of each backend call on the page:
// the totals, the delta's song with its level, and the song that only the history plays.
TEST_F(PlayerBackendSeamTest, AReportRunReadsEverythingThroughTheBackend) {
    runReport(live, run, backend);
    savePlayerSnapshot(live, backend);

    const std::string page = readFileBytes("page.html");
    EXPECT_NE(page.find("2026/12/01の記録"), std::string::npos);
    EXPECT_NE(page.find("叩いたノーツ数: 1,234"), std::string::npos);
    EXPECT_NE(page.find("記憶の曲 [MEM]"), std::string::npos);
    EXPECT_NE(page.find("m7"), std::string::npos);
    EXPECT_NE(page.find("historyTimelineView"), std::string::npos);
    EXPECT_NE(page.find("Other"), std::string::npos);
    // The start the delta found is the run's: written back, and the full history's.
    EXPECT_EQ(run.periodStart, backend.periodStart);
    EXPECT_EQ(backend.historyStart, backend.periodStart);
    // Exactly one snapshot, taken of the player folder from the settings.
    EXPECT_EQ(backend.snapshots, (std::vector<std::filesystem::path>{"player"}));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(PlayerBackendSeamTest, TheSidePagesAreNamedAfterTheBackendAndFilledFromIt) {
    // The flags ask for the first two pages and not the third, so two paths come back, the
    // calendar before the play counts.
    const std::vector<std::filesystem::path> pages = runInstantSidePages(live, run, backend, {true, true, false});

    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].filename(), "calendar_memory.html");
    EXPECT_EQ(pages[1].filename(), "playcount_memory.html");
    EXPECT_NE(readFileBytes("calendar_memory.html").find("2026-12-01&#10;ノーツ数: 777"), std::string::npos);
    const std::string ranking = readFileBytes("playcount_memory.html");
    // readPlaycounts knew only the hash and 42. The title was joined in through the hash, and the
    // level through that song's md5.
    EXPECT_NE(ranking.find("記憶の曲 [MEM]"), std::string::npos);
    EXPECT_NE(ranking.find("<td>m7</td>"), std::string::npos);
    EXPECT_NE(ranking.find("<td>42</td>"), std::string::npos);
}

TEST_F(PlayerBackendSeamTest, TheTableSearchListsWhatTheBackendFinds) {
    FakeSearchPage page;
    // Starts with an entry the search must replace, not add to.
    std::vector<DifficultyTable> found{{"stale", "stale"}};
    searchTables(page, backend, "player", SearchButton::Reload, found);

    EXPECT_EQ(found, (std::vector<DifficultyTable>{{"記憶表", "memory://table"}}));
    EXPECT_EQ(page.lines, (std::vector<std::string>{"記憶表"}));
    EXPECT_EQ(page.status(), kSearchDone);
}

// Registers a third player at run time and checks that the config name, the command line, the
// usage text, the data folder and the report all pick it up from the registration alone.
TEST_F(PlayerBackendSeamTest, APlayerRegisteredBesideTheBuiltInOnesIsChosenByItsNamesAndReported) {
    // Declared before the registration because the factory captures it by reference, so it
    // outlives the object holding the lambda.
    std::vector<DataFile> snapshotFiles;
    const BackendRegistration memory({"memory", {"memory", "mem"}, "memory", "Memory", "memory.db",
                                      [&](const DataFile& snapshot) {
                                          snapshotFiles.push_back(snapshot);
                                          return std::make_unique<MemoryBackend>();
                                      }});
    const Backend chosen = memory.backend();
    // The two built-in players, beatoraja and BMZ, plus this one, which is added at the end.
    ASSERT_EQ(registeredBackends().size(), 3u);
    EXPECT_EQ(registeredBackends().back(), chosen);
    // Names match without regard to case, and on the command line the alias "mem" works too, after
    // a slash as well as after a dash.
    EXPECT_EQ(backendOfConfigName("MEMORY"), chosen);
    EXPECT_EQ(parseCommandLine({"-instant", "/Mem"}).backendOverride, chosen);
    EXPECT_NE(usageText().find("  -memory, -mem        今回の起動だけ Memory の記録を読みます。\n"), std::string::npos);
    // The factory has run once by now, before playerBackend is called below, and was told where
    // its snapshot file belongs.
    ASSERT_EQ(snapshotFiles.size(), 1u);
    EXPECT_EQ(dataFilePath(snapshotFiles[0]), std::filesystem::path("memory") / "memory.db");
    EXPECT_EQ(dataFilePath({settingsPlayer(chosen).dataFolder, "settings.cfg"}),
              std::filesystem::path("memory") / "settings.cfg");

    const PlayerBackend& reader = playerBackend(chosen);
    // A blank name in the settings makes resolvedOutputName fall back to a default ending in the
    // backend's suffix: "latest" and "_memory" give latest_memory.
    live.outputName = " ";
    run.outputName = resolvedOutputName(live, run, reader);
    runReport(live, run, reader);
    savePlayerSnapshot(live, reader);

    EXPECT_EQ(run.outputName, "latest_memory");
    EXPECT_NE(readFileBytes("latest_memory.html").find("記憶の曲 [MEM]"), std::string::npos);
    // The cast on a reference throws std::bad_cast if the registry handed out some other backend,
    // which fails the test.
    EXPECT_EQ(dynamic_cast<const MemoryBackend&>(reader).snapshots, (std::vector<std::filesystem::path>{"player"}));
}
