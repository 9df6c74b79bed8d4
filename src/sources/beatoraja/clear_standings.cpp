#include "sources/beatoraja/clear_standings.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "base/digest_index.h"
#include "base/log.h"
#include "os/utf8_path.h"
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
    logLine(LogTag::Error, "Failed to open ", os::utf8FromPath(path), ": ", sqliteErrorMessage(db.get()));
    return fetchFailure(EIO);
}

// beatoraja keys a course by its members' SHA-256 in play order, so it can be named only when
// every member was found.
void nameCourse(ListedCourse& course) {
    std::string key;
    for (const ListedChart& member : course.charts) {
        if (member.sha256.empty()) return;
        key += member.sha256;
    }
    course.key = std::move(key);
}

// The keys the page asks score.db for: the listed charts' SHA-256 and the courses' keys.
DigestIndex scoreKeys(std::vector<TableListing>& listings) {
    DigestIndex keys;
    forEachListedChart(listings, [&](const ListedChart& chart) {
        if (!chart.sha256.empty()) keys.add(chart.sha256);
    });
    for (const TableListing& listing : listings) {
        for (const ListedCourse& course : listing.courses) {
            if (!course.key.empty()) keys.add(course.key);
        }
    }
    return keys;
}

using BestsByKey = std::vector<std::optional<Standing>>;

// The best of each of `keys` over its rows, whatever gauge mode they were played with; a key
// without rows stays empty.
FetchStatus readBestScores(const std::filesystem::path& scoreDb, const DigestIndex& keys, BestsByKey& bests) {
    SqliteConnection db;
    if (const FetchStatus status = openOrFail(scoreDb, db)) return status;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kScoreSql, statement) != SQLITE_OK || !statement) {
        logLine(LogTag::Error, "SQL prepare error: ", sqliteErrorMessage(db.get()));
        logLine(LogTag::Detail, "  SQL: ", kScoreSql);
        return fetchFailure(EIO);
    }
    bests.assign(keys.size(), std::nullopt);
    sqlite3_stmt* row = statement.get();
    const int result = stepRows(row, [&] {
        const std::uint32_t id = keys.find(columnView(row, 0));
        if (id == DigestIndex::kMissing) return;
        Standing& standing = bests[id] ? *bests[id] : bests[id].emplace();
        takeIntoBest(standing, row, 1);
        standing.notes = std::max(standing.notes, columnInt(row, 4));
    });
    if (result == SQLITE_DONE) return fetchSuccess();
    logLine(LogTag::Error, "Failed to read ", os::utf8FromPath(scoreDb), ": ", sqliteErrorMessage(db.get()));
    return fetchFailure(EIO);
}

const std::optional<Standing>& bestOf(const std::string& key, const DigestIndex& keys, const BestsByKey& bests) {
    static const std::optional<Standing> kNone;
    if (key.empty()) return kNone;
    const std::uint32_t id = keys.find(key);
    return id == DigestIndex::kMissing ? kNone : bests[id];
}

void takeBest(ListedChart& chart, const std::optional<Standing>& score) {
    if (!score) return;
    // The song data counts the chart as it is now; the score row as it was when last played.
    const std::int32_t notes = chart.best.notes > 0 ? chart.best.notes : score->notes;
    chart.best = *score;
    chart.best.notes = notes;
}

// Whether `database` is there to be read; its absence (logged as `missingLine`), or a test of it
// that fails, is the reading's failure.
FetchStatus databaseFound(const std::filesystem::path& database, const char* missingLine) {
    const Expected<bool> found = testedExistence(database);
    if (!found) {
        logLine(LogTag::Error, "Could not test whether ", os::utf8FromPath(database),
                " exists: ", found.failure().status.message());
        return found.failure().status;
    }
    if (*found) return fetchSuccess();
    logLine(LogTag::Error, missingLine);
    return fetchFailure(ENOENT);
}

}  // namespace

std::vector<TableListing> readBeatorajaTableListings(const std::vector<DifficultyTable>& tables) {
    std::vector<TableListing> listings;
    listings.reserve(tables.size());
    for (const DifficultyTable& table : tables) {
        std::optional<TableListing> listing = readDecodedTable<TableListing>(table, readTableListing, kNotShownNote);
        if (!listing) listing = TableListing{{}, false, {}, {}};
        listing->name = table.name;
        listings.push_back(std::move(*listing));
    }
    return listings;
}

FetchStatus readBeatorajaListedSongs(const std::filesystem::path& songDb, std::vector<TableListing>& listings) {
    if (const FetchStatus found = databaseFound(songDb, "songdata.db not found.")) return found;
    return fillInListedCharts(songDb, kSongTable, listings);
}

FetchStatus readBeatorajaStandings(const std::filesystem::path& scoreDb, std::vector<TableListing>& listings) {
    logLine(LogTag::Info, "Start reading the clear status from score.db");
    if (const FetchStatus found = databaseFound(scoreDb, "score.db not found.")) return found;
    for (TableListing& listing : listings) {
        for (ListedCourse& course : listing.courses) nameCourse(course);
    }
    const DigestIndex keys = scoreKeys(listings);
    BestsByKey bests;
    if (const FetchStatus status = readBestScores(scoreDb, keys, bests)) return status;
    forEachListedChart(listings, [&](ListedChart& chart) { takeBest(chart, bestOf(chart.sha256, keys, bests)); });
    for (TableListing& listing : listings) {
        for (ListedCourse& course : listing.courses) {
            if (const std::optional<Standing>& best = bestOf(course.key, keys, bests)) course.best = *best;
        }
    }
    logLine(LogTag::Info, "Clear status: ", std::ranges::count_if(bests, [](const auto& best) { return best.has_value(); }),
            " listed charts and courses with scores");
    return fetchSuccess();
}
