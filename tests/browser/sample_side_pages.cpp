// Writes the three side pages from a small made-up beatoraja player for the browser tests:
//   sample_side_pages
// The pages land in the working folder as "calendar.html", "playcount.html" and "clear.html";
// the player's files go to its folder "beatoraja".

#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "backends/registry.h"
#include "config/settings.h"
#include "model/records.h"
#include "side_reports/clear_status.h"
#include "side_reports/keystroke_calendar.h"
#include "side_reports/playcount_ranking.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/fixtures.h"

namespace {

// Plays on a few days of two years, one of them a Sunday that opens its month.
void writePlayerRows(const BeatorajaInstall& install) {
    struct Day {
        int year;
        int month;
        int day;
        std::int64_t notes;
    };
    const std::vector<Day> days{{2023, 11, 3, 800}, {2023, 12, 24, 2400}, {2024, 2, 29, 1200},
                                {2024, 9, 1, 300},  {2024, 9, 2, 4000},   {2024, 12, 31, 50}};
    std::string sql = "BEGIN;";
    std::int64_t total = 0;
    for (const Day& day : days) {
        total += day.notes;
        sql += playerSql(localTime(day.year, day.month, day.day, 21), total, 3600);
    }
    runSql(install.scoreDb, sql + "COMMIT;");
}

// A chart's best as score.db keeps it: lamp, PGREATs (with one GREAT below a perfect score) and
// BP of 1000 notes.
struct Best {
    std::int32_t clear;
    std::int32_t pgreats;
    std::int32_t bp;
};

// Every lamp from MAX down to NO PLAY, chart by chart; chart 7 is unknown to the song database,
// so it stays NO PLAY whatever its score says.
constexpr std::array<Best, 12> kBests{{{Max, 1000, 0},
                                       {Hard, 850, 20},
                                       {Perfect, 999, 0},
                                       {FullCombo, 950, 0},
                                       {ExHard, 900, 5},
                                       {Normal, 800, 40},
                                       {Hard, 700, 30},
                                       {Easy, 700, 60},
                                       {LightAssistEasy, 600, 90},
                                       {AssistEasy, 500, 120},
                                       {Failed, 300, 250},
                                       {NoPlay, 0, 0}}};

std::string scoreRowSql(const std::string& hash, std::int32_t mode, const Best& best, std::int32_t notes,
                        const std::string& playcount) {
    const std::int32_t greats = best.clear == Max || best.pgreats == 0 ? 0 : 1;
    return "INSERT INTO score (sha256, mode, clear, epg, lpg, egr, lgr, notes, minbp, playcount) VALUES ('" + hash +
           "', " + std::to_string(mode) + ", " + std::to_string(best.clear) + ", " + std::to_string(best.pgreats) +
           ", 0, " + std::to_string(greats) + ", 0, " + std::to_string(notes) + ", " + std::to_string(best.bp) +
           ", " + playcount + ");";
}

std::string chartTitle(int chart) {
    if (chart == 1) return "Rock & <Roll> \"Live\"";
    if (chart == 5) return "Don't <b>stop</b> & \"go\"";
    // No space to break at: the page must wrap it anywhere rather than widen the phone's view.
    if (chart == 6) return "Extraordinarily_Long_Title_Without_A_Single_Space_To_Break_At_Anywhere_Along_Its_Length";
    return "譜面 " + std::to_string(chart);
}

// Twelve charts at two levels of the "Insane" table, one of them unknown to the song database, two
// titles with markup characters, one very long; a course of charts 1 and 2. The day's only score
// log row raises chart 2 from EASY to HARD.
std::vector<DifficultyTable> writeCharts(const BeatorajaInstall& install) {
    std::string songs = "BEGIN;";
    std::string scores = "BEGIN;";
    std::array<std::string, 2> listed;
    for (int chart = 1; chart <= 12; ++chart) {
        const std::string hash = fakeHash(chart);
        const std::string md5 = "md5-" + std::to_string(chart);
        if (chart != 7) songs += songSql(hash, md5, chartTitle(chart), chart % 3 == 0 ? "[ANOTHER]" : "");
        scores += scoreRowSql(hash, 0, kBests[chart - 1], 1000, std::to_string(200 - chart * 10));
        std::string& level = listed[chart <= 6 ? 0 : 1];
        level += std::string(level.empty() ? "" : ",") + "{\"md5\": \"" + md5 + "\", \"title\": \"表の譜面 " +
                 std::to_string(chart) + "\"}";
    }
    // beatoraja keys a course by its members' SHA-256 in play order.
    scores += scoreRowSql(fakeHash(1) + fakeHash(2), 10000, {Hard, 1700, 45}, 2000, "NULL");
    runSql(install.songData, songs + "COMMIT;");
    runSql(install.scoreDb, scores + "COMMIT;");
    runSql(install.scoreLog, logSql({fakeHash(2), localTime(2024, 12, 31, 22), 0, Hard, Easy}));
    const std::filesystem::path table = install.root / "table" / "insane.bmt";
    std::filesystem::create_directories(table.parent_path());
    const std::string json = "{\"name\": \"Insane\", \"folder\": [{\"name\": \"★12\", \"songs\": [" + listed[0] +
                             "]}, {\"name\": \"★13\", \"songs\": [" + listed[1] +
                             "]}], \"course\": [{\"name\": \"Insane 段位 <1>\", \"hash\": [{\"md5\": \"md5-1\"}, "
                             "{\"md5\": \"md5-2\"}]}]}";
    std::ofstream(table, std::ios::binary) << gzipBytes(json);
    return {{"Insane", table.string()}};
}

// The clear status of the "Insane" table and of a chosen table whose file is gone, over the day of
// the newest play.
void writeClearPage(const BeatorajaInstall& install, std::vector<DifficultyTable> tables) {
    tables.push_back({"Missing", (install.root / "table" / "missing.bmt").string()});
    Settings current = defaultSettings();
    current.playerFolder = install.playerFolder.string();
    current.tables = std::move(tables);
    current.referenceMode = ReferenceMode::Midnight;
    current.openOutput = false;
    writeClearStatus(current, RunContext{}, playerBackend(Backend::beatoraja));
}

}  // namespace

int main() {
    try {
        const BeatorajaInstall install;
        writePlayerRows(install);
        const std::vector<DifficultyTable> tables = writeCharts(install);
        const PlayerBackend& beatoraja = playerBackend(Backend::beatoraja);
        const bool calendarWritten = writeCalendar(beatoraja, install.scoreDb);
        const bool rankingWritten = !writePlaycountRanking(beatoraja, install.playerFolder, install.songData, tables);
        writeClearPage(install, tables);
        return calendarWritten && rankingWritten ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "sample_side_pages: " << failure.what() << '\n';
        return 1;
    }
}
