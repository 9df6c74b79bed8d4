// Writes both side pages from a small made-up beatoraja player for the browser tests:
//   sample_side_pages
// The pages land in the working folder as "calendar.html" and "playcount.html"; the player's
// files go to its folder "beatoraja".

#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "side_reports/keystroke_calendar.h"
#include "side_reports/playcount_ranking.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "sources/player_backends.h"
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

// Twelve charts, one of them unknown to the song database, one title with markup characters.
std::vector<DifficultyTable> writeCharts(const BeatorajaInstall& install) {
    std::string songs = "BEGIN;";
    std::string scores = "BEGIN;";
    std::string listed;
    for (int chart = 1; chart <= 12; ++chart) {
        const std::string hash = fakeHash(chart);
        const std::string md5 = "md5-" + std::to_string(chart);
        const std::string title = chart == 1 ? "Rock & <Roll> \"Live\"" : "譜面 " + std::to_string(chart);
        if (chart != 7) songs += songSql(hash, md5, title, chart % 3 == 0 ? "[ANOTHER]" : "");
        scores += "INSERT INTO score (sha256, mode, playcount) VALUES ('" + hash + "', 0, " +
                  std::to_string(200 - chart * 10) + ");";
        listed += std::string(listed.empty() ? "" : ",") + "{\"md5\": \"" + md5 + "\"}";
    }
    runSql(install.songData, songs + "COMMIT;");
    runSql(install.scoreDb, scores + "COMMIT;");
    const std::filesystem::path table = install.root / "table" / "insane.bmt";
    std::filesystem::create_directories(table.parent_path());
    const std::string json =
        "{\"name\": \"Insane\", \"folder\": [{\"name\": \"★12\", \"songs\": [" + listed + "]}]}";
    std::ofstream(table, std::ios::binary) << gzipBytes(json);
    return {{"Insane", table.string()}};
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
        return calendarWritten && rankingWritten ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "sample_side_pages: " << failure.what() << '\n';
        return 1;
    }
}
