#include "sources/listed_songs.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "base/text_encoding.h"
#include "base/text_hash.h"
#include "sources/sqlite_handle.h"

namespace {

struct SongRow {
    std::string md5;
    std::string title;
    std::int32_t notes = -1;
};

// What the song table knows of the listed charts: their rows by SHA-256, and the SHA-256 of those
// named only by MD5.
struct ListedSongs {
    TextMap<SongRow> bySha256;
    TextMap<std::string> sha256ByMd5;
};

FetchStatus readListedSongs(sqlite3* db, const char* sql, std::vector<TableListing>& listings, ListedSongs& songs) {
    TextSet wantedSha256;
    TextSet wantedMd5;
    forEachListedChart(listings, [&](const ListedChart& chart) {
        if (!chart.sha256.empty()) {
            wantedSha256.insert(chart.sha256);
        } else {
            wantedMd5.insert(chart.md5);
        }
    });
    SqliteStatement statement;
    if (prepareSqlite(db, sql, statement) != SQLITE_OK || !statement) {
        std::cerr << "[ERROR] SQL prepare error: " << sqliteErrorMessage(db) << "\n  SQL: " << sql << '\n';
        return fetchFailure(EIO);
    }
    sqlite3_stmt* row = statement.get();
    const int result = stepRows(row, [&] {
        // The tables' MD5s are lower-cased when read; a song table may keep capitals.
        std::string_view md5 = columnView(row, 0);
        std::string lowered;
        if (std::ranges::any_of(md5, [](char c) { return c >= 'A' && c <= 'Z'; })) {
            lowered = asciiLower(std::string(md5));
            md5 = lowered;
        }
        const std::string_view sha256 = columnView(row, 1);
        const bool namedByMd5 = !wantedMd5.empty() && wantedMd5.contains(md5);
        if (!namedByMd5 && !wantedSha256.contains(sha256)) return;
        if (namedByMd5) songs.sha256ByMd5.try_emplace(std::string(md5), sha256);
        songs.bySha256.try_emplace(std::string(sha256),
                                   SongRow{std::string(md5), entryTitle({{}, {}, columnText(row, 2), columnText(row, 3), -1}),
                                           columnInt(row, 4)});
    });
    if (result == SQLITE_DONE) return fetchSuccess();
    std::cerr << "[ERROR] Failed to read the song data: " << sqliteErrorMessage(db) << '\n';
    return fetchFailure(EIO);
}

void fillInChart(ListedChart& chart, const ListedSongs& songs) {
    if (chart.sha256.empty()) {
        const auto found = songs.sha256ByMd5.find(chart.md5);
        if (found == songs.sha256ByMd5.end()) return;
        chart.sha256 = found->second;
    }
    const auto song = songs.bySha256.find(chart.sha256);
    if (song == songs.bySha256.end()) return;
    if (chart.md5.empty()) chart.md5 = song->second.md5;
    // A chart the song data holds without a title keeps the one the table gave.
    if (!song->second.title.empty()) chart.title = song->second.title;
    if (song->second.notes > 0) chart.best.notes = song->second.notes;
}

}  // namespace

FetchStatus fillInListedCharts(sqlite3* songDb, const char* sql, std::vector<TableListing>& listings) {
    ListedSongs songs;
    if (const FetchStatus status = readListedSongs(songDb, sql, listings, songs)) return status;
    forEachListedChart(listings, [&](ListedChart& chart) { fillInChart(chart, songs); });
    return fetchSuccess();
}
