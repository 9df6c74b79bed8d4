#include "sources/beatoraja/clear_standings.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "tables/table_files.h"

namespace {

constexpr std::string_view kNotShownNote = "\n  (この表のクリア状況は表示されません)";

// Every row: a chart (or course) has one per gauge mode it was played with.
constexpr const char* kScoreSql =
    "SELECT sha256, clear, minbp, 2 * (epg + lpg) + egr + lgr, notes FROM score;";
// beatoraja keeps no index on md5, so finding the charts a table names only by MD5 takes one pass
// over the song table, which then gives the titles of every listed chart as well.
constexpr const char* kSongSql = "SELECT md5, sha256, title, subtitle, notes FROM song;";

// Lookups by a column's text without copying it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

struct SongRow {
    std::string md5;
    std::string title;
    std::int32_t notes = -1;
};

// What the song data knows of the listed charts: their rows by SHA-256, and the SHA-256 of those
// named only by MD5.
struct SongData {
    TextMap<SongRow> bySha256;
    TextMap<std::string> sha256ByMd5;
};

template <typename Visit>
void forEachListedChart(std::vector<TableListing>& listings, Visit visit) {
    for (TableListing& listing : listings) {
        for (ListedLevel& level : listing.levels) {
            for (ListedChart& chart : level.charts) visit(chart);
        }
        for (ListedCourse& course : listing.courses) {
            for (ListedChart& chart : course.charts) visit(chart);
        }
    }
}

FetchStatus openOrFail(const std::filesystem::path& path, SqliteConnection& db) {
    if (openBeatorajaDatabase(path, db) == SQLITE_OK) return fetchSuccess();
    std::cerr << "[ERROR] Failed to open " << path.string() << ": " << sqliteErrorMessage(db.get()) << '\n';
    return fetchFailure(EIO);
}

// Runs `sql` over `database`, calling `onRow` with the statement at every row.
template <typename OnRow>
FetchStatus readRows(const std::filesystem::path& database, const char* sql, OnRow onRow) {
    SqliteConnection db;
    if (const FetchStatus status = openOrFail(database, db)) return status;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), sql, statement) != SQLITE_OK || !statement) {
        std::cerr << "[ERROR] SQL prepare error: " << sqliteErrorMessage(db.get()) << "\n  SQL: " << sql << '\n';
        return fetchFailure(EIO);
    }
    const int result = stepRows(statement.get(), [&] { onRow(statement.get()); });
    if (result == SQLITE_DONE) return fetchSuccess();
    std::cerr << "[ERROR] Failed to read " << database.string() << ": " << sqliteErrorMessage(db.get()) << '\n';
    return fetchFailure(EIO);
}

FetchStatus readSongData(const std::filesystem::path& songDb, std::vector<TableListing>& listings, SongData& songs) {
    // Most of the song table's rows are charts no table lists: with a sparse bucket array a miss
    // mostly ends at an empty bucket.
    TextSet wantedSha256;
    TextSet wantedMd5;
    wantedSha256.max_load_factor(0.25f);
    wantedMd5.max_load_factor(0.25f);
    forEachListedChart(listings, [&](const ListedChart& chart) {
        if (!chart.sha256.empty()) {
            wantedSha256.insert(chart.sha256);
        } else {
            wantedMd5.insert(chart.md5);
        }
    });
    return readRows(songDb, kSongSql, [&](sqlite3_stmt* row) {
        const std::string_view md5 = columnView(row, 0);
        const std::string_view sha256 = columnView(row, 1);
        const bool namedByMd5 = !wantedMd5.empty() && wantedMd5.contains(md5);
        if (!namedByMd5 && !wantedSha256.contains(sha256)) return;
        if (namedByMd5) songs.sha256ByMd5.try_emplace(std::string(md5), sha256);
        songs.bySha256.try_emplace(std::string(sha256), SongRow{std::string(md5),
                                                                entryTitle({{}, {}, columnText(row, 2), columnText(row, 3), -1}),
                                                                columnInt(row, 4)});
    });
}

// The best of each chart and course over its rows, whatever gauge mode they were played with.
FetchStatus readBestScores(const std::filesystem::path& scoreDb, TextMap<Standing>& best) {
    return readRows(scoreDb, kScoreSql, [&](sqlite3_stmt* row) {
        Standing& standing = best[std::string(columnView(row, 0))];
        standing.clear = std::max(standing.clear, columnInt(row, 1));
        if (!columnIsNull(row, 2)) standing.bp = std::min(standing.bp, columnInt(row, 2));
        standing.score = std::max(standing.score, columnInt(row, 3));
        standing.notes = std::max(standing.notes, columnInt(row, 4));
    });
}

void resolveChart(ListedChart& chart, const SongData& songs, const TextMap<Standing>& scores) {
    if (chart.sha256.empty()) {
        const auto found = songs.sha256ByMd5.find(chart.md5);
        if (found == songs.sha256ByMd5.end()) return;
        chart.sha256 = found->second;
    }
    std::int32_t notes = -1;
    if (const auto song = songs.bySha256.find(chart.sha256); song != songs.bySha256.end()) {
        if (chart.md5.empty()) chart.md5 = song->second.md5;
        if (!song->second.title.empty()) chart.title = song->second.title;
        notes = song->second.notes;
    }
    if (const auto score = scores.find(chart.sha256); score != scores.end()) chart.best = score->second;
    // The song data counts the chart as it is now; the score row as it was when last played.
    if (notes > 0) chart.best.notes = notes;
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
    SongData songs;
    if (const FetchStatus status = readSongData(songDb, listings, songs)) return status;
    TextMap<Standing> scores;
    if (const FetchStatus status = readBestScores(scoreDb, scores)) return status;
    forEachListedChart(listings, [&](ListedChart& chart) { resolveChart(chart, songs, scores); });
    for (TableListing& listing : listings) {
        for (ListedCourse& course : listing.courses) resolveCourse(course, scores);
    }
    std::cout << "[INFO] Clear status: " << scores.size() << " charts and courses with scores\n";
    return fetchSuccess();
}
