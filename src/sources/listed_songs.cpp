#include "sources/listed_songs.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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

// The hashes one pass looks for.
struct WantedCharts {
    TextSet sha256s;
    TextSet md5s;  // of the charts named by MD5 alone
};

WantedCharts wantedCharts(std::vector<TableListing>& listings) {
    WantedCharts wanted;
    forEachListedChart(listings, [&](const ListedChart& chart) {
        if (!chart.sha256.empty()) {
            wanted.sha256s.insert(chart.sha256);
        } else {
            wanted.md5s.insert(chart.md5);
        }
    });
    return wanted;
}

// One part of the pass: the rows in [first, last] of the song table. Runs on a thread of its own
// and so only returns what went wrong, for the calling thread to log.
struct PassPart {
    std::int64_t first = 0;
    std::int64_t last = 0;
    ListedSongs songs;
    std::string failure;
};

void readPart(const std::filesystem::path& songDb, const std::string& sql, const WantedCharts& wanted,
              PassPart& part) noexcept {
    try {
        SqliteConnection db;
        SqliteStatement statement;
        if (openSqlite(songDb, OpenMode::ReadOnly, db) != SQLITE_OK ||
            prepareSqlite(db.get(), sql, statement) != SQLITE_OK || !statement) {
            part.failure = sqliteErrorMessage(db.get());
            return;
        }
        sqlite3_stmt* row = statement.get();
        // A whole-table pass has no range to bind.
        if (sqlite3_bind_parameter_count(row) == 2) {
            sqlite3_bind_int64(row, 1, part.first);
            sqlite3_bind_int64(row, 2, part.last);
        }
        const int result = stepRows(row, [&] {
            // The tables' MD5s are lower-cased when read; a song table may keep capitals.
            std::string_view md5 = columnView(row, 0);
            std::string lowered;
            if (std::ranges::any_of(md5, [](char c) { return c >= 'A' && c <= 'Z'; })) {
                lowered = asciiLower(std::string(md5));
                md5 = lowered;
            }
            const std::string_view sha256 = columnView(row, 1);
            const bool namedByMd5 = !wanted.md5s.empty() && wanted.md5s.contains(md5);
            if (!namedByMd5 && !wanted.sha256s.contains(sha256)) return;
            if (namedByMd5) part.songs.sha256ByMd5.try_emplace(std::string(md5), sha256);
            part.songs.bySha256.try_emplace(
                std::string(sha256),
                SongRow{std::string(md5), entryTitle({{}, {}, columnText(row, 2), columnText(row, 3), -1}),
                        columnInt(row, 4)});
        });
        if (result != SQLITE_DONE) part.failure = sqliteErrorMessage(db.get());
    } catch (const std::exception& error) {
        part.failure = error.what();
    }
}

// The table's rows split into about equal rowid ranges, one per core (at most a few: beyond that
// the reads only wait for each other); empty for a table without rowids, which is read whole.
std::vector<PassPart> splitRows(sqlite3* db, const SongTable& table) {
    const std::string sql = std::string("SELECT MIN(rowid), MAX(rowid) FROM ") + table.name + ";";
    SqliteStatement statement;
    if (prepareSqlite(db, sql, statement) != SQLITE_OK || !statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
        return {};
    }
    const std::int64_t first = columnInt64(statement.get(), 0);
    const std::int64_t last = columnInt64(statement.get(), 1);
    const std::int64_t parts = std::clamp<std::int64_t>(std::thread::hardware_concurrency(), 1, 4);
    const std::int64_t size = std::max<std::int64_t>(1, (last - first) / parts + 1);
    std::vector<PassPart> split;
    for (std::int64_t start = first; start <= last; start += size) {
        split.push_back({start, start + size - 1, {}, {}});
    }
    return split;
}

// Reads every part, all but the first on threads of their own; a part whose thread cannot be
// started is read here.
void readParts(const std::filesystem::path& songDb, const std::string& sql, const WantedCharts& wanted,
               std::vector<PassPart>& parts) {
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        try {
            workers.emplace_back(readPart, std::cref(songDb), std::cref(sql), std::cref(wanted), std::ref(parts[i]));
        } catch (const std::system_error&) {
            readPart(songDb, sql, wanted, parts[i]);
        }
    }
    readPart(songDb, sql, wanted, parts[0]);
    for (std::thread& worker : workers) worker.join();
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

void takeIntoBest(Standing& best, sqlite3_stmt* row, int clearColumn) {
    best.clear = std::max(best.clear, columnInt(row, clearColumn));
    if (!columnIsNull(row, clearColumn + 1)) best.bp = std::min(best.bp, columnInt(row, clearColumn + 1));
    if (!columnIsNull(row, clearColumn + 2)) best.score = std::max(best.score, columnInt(row, clearColumn + 2));
}

FetchStatus fillInListedCharts(const std::filesystem::path& songDb, SongTable table,
                               std::vector<TableListing>& listings) {
    SqliteConnection db;
    if (openSqlite(songDb, OpenMode::ReadOnly, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Failed to open " << songDb.string() << ": " << sqliteErrorMessage(db.get()) << '\n';
        return fetchFailure(EIO);
    }
    std::vector<PassPart> parts = splitRows(db.get(), table);
    db.reset();
    std::string sql = std::string("SELECT ") + table.columns + " FROM " + table.name;
    if (parts.empty()) {
        parts.emplace_back();
    } else {
        sql += " WHERE rowid BETWEEN ?1 AND ?2";
    }
    const WantedCharts wanted = wantedCharts(listings);
    readParts(songDb, sql, wanted, parts);
    // Earlier rows first, as one pass in rowid order would keep them.
    ListedSongs songs;
    for (PassPart& part : parts) {
        if (!part.failure.empty()) {
            std::cerr << "[ERROR] Failed to read " << songDb.string() << ": " << part.failure << '\n';
            return fetchFailure(EIO);
        }
        songs.bySha256.merge(part.songs.bySha256);
        songs.sha256ByMd5.merge(part.songs.sha256ByMd5);
    }
    forEachListedChart(listings, [&](ListedChart& chart) { fillInChart(chart, songs); });
    return fetchSuccess();
}
