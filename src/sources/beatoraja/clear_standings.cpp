#include "sources/beatoraja/clear_standings.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <utility>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "base/text_hash.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/listed_songs.h"
#include "tables/table_files.h"

namespace {

constexpr std::string_view kNotShownNote = "\n  (この表のクリア状況は表示されません)";

// Every row: a chart (or course) has one per gauge mode it was played with.
constexpr const char* kScoreSql =
    "SELECT sha256, clear, minbp, 2 * (epg + lpg) + egr + lgr, notes FROM score;";
constexpr SongTable kSongTable{"song", "md5, sha256, title, subtitle, notes"};

FetchStatus openOrFail(const std::filesystem::path& path, SqliteConnection& db) {
    if (openBeatorajaDatabase(path, db) == SQLITE_OK) return fetchSuccess();
    std::cerr << "[ERROR] Failed to open " << path.string() << ": " << sqliteErrorMessage(db.get()) << '\n';
    return fetchFailure(EIO);
}

// The best of each chart and course over its rows, whatever gauge mode they were played with.
FetchStatus readBestScores(const std::filesystem::path& scoreDb, TextMap<Standing>& best) {
    SqliteConnection db;
    if (const FetchStatus status = openOrFail(scoreDb, db)) return status;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kScoreSql, statement) != SQLITE_OK || !statement) {
        std::cerr << "[ERROR] SQL prepare error: " << sqliteErrorMessage(db.get()) << "\n  SQL: " << kScoreSql << '\n';
        return fetchFailure(EIO);
    }
    sqlite3_stmt* row = statement.get();
    const int result = stepRows(row, [&] {
        Standing& standing = best[std::string(columnView(row, 0))];
        takeIntoBest(standing, row, 1);
        standing.notes = std::max(standing.notes, columnInt(row, 4));
    });
    if (result == SQLITE_DONE) return fetchSuccess();
    std::cerr << "[ERROR] Failed to read " << scoreDb.string() << ": " << sqliteErrorMessage(db.get()) << '\n';
    return fetchFailure(EIO);
}

void takeBest(ListedChart& chart, const TextMap<Standing>& scores) {
    if (chart.sha256.empty()) return;
    const auto score = scores.find(chart.sha256);
    if (score == scores.end()) return;
    // The song data counts the chart as it is now; the score row as it was when last played.
    const std::int32_t notes = chart.best.notes > 0 ? chart.best.notes : score->second.notes;
    chart.best = score->second;
    chart.best.notes = notes;
}

// beatoraja keys a course by its members' SHA-256 in play order, so it can be named only when
// every member was found.
void resolveCourse(ListedCourse& course, const TextMap<Standing>& scores) {
    std::string key;
    for (const ListedChart& member : course.charts) {
        if (member.sha256.empty()) return;
        key += member.sha256;
    }
    if (const auto score = scores.find(key); score != scores.end()) course.best = score->second;
    course.key = std::move(key);
}

}  // namespace

std::vector<TableListing> readBeatorajaTableListings(const std::vector<DifficultyTable>& tables) {
    std::vector<TableListing> listings;
    listings.reserve(tables.size());
    for (const DifficultyTable& table : tables) {
        std::optional<TableListing> listing;
        try {
            listing = readDecodedTable<TableListing>(table, readTableListing, kNotShownNote);
        } catch (const std::exception& failure) {
            warnTableFailure(table, failure.what(), kNotShownNote);
        }
        if (!listing) listing = TableListing{{}, false, {}, {}};
        listing->name = table.name;
        listings.push_back(std::move(*listing));
    }
    return listings;
}

FetchStatus readBeatorajaStandings(const std::filesystem::path& scoreDb, const std::filesystem::path& songDb,
                                   std::vector<TableListing>& listings) {
    std::cout << "[INFO] Start reading the clear status from score.db\n";
    if (!existsOrThrow(scoreDb) || !existsOrThrow(songDb)) {
        std::cerr << "[ERROR] score.db or songdata.db not found.\n";
        return fetchFailure(ENOENT);
    }
    TextMap<Standing> scores;
    if (const FetchStatus status = readBestScores(scoreDb, scores)) return status;
    if (const FetchStatus status = fillInListedCharts(songDb, kSongTable, listings)) return status;
    forEachListedChart(listings, [&](ListedChart& chart) { takeBest(chart, scores); });
    for (TableListing& listing : listings) {
        for (ListedCourse& course : listing.courses) resolveCourse(course, scores);
    }
    std::cout << "[INFO] Clear status: " << scores.size() << " charts and courses with scores\n";
    return fetchSuccess();
}
