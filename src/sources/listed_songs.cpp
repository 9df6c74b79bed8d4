#include "sources/listed_songs.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "base/digest_index.h"
#include "base/text_encoding.h"
#include "sources/sqlite_handle.h"

namespace {

// What the song table says of one listed chart: its other hash, title and note count.
struct SongRow {
    std::string otherHash;  // the SHA-256 of a chart named by MD5, else the MD5
    std::string title;
    std::int32_t notes = -1;
};

// The hashes one pass looks for.
struct WantedCharts {
    DigestIndex sha256s;
    DigestIndex md5s;  // of the charts named by MD5 alone
};

WantedCharts wantedCharts(std::vector<TableListing>& listings) {
    WantedCharts wanted;
    forEachListedChart(listings, [&](const ListedChart& chart) {
        if (!chart.sha256.empty()) {
            wanted.sha256s.add(chart.sha256);
        } else {
            wanted.md5s.add(chart.md5);
        }
    });
    return wanted;
}

// What a pass found, by the numbers of the wanted hashes: the first row of each.
struct FoundSongs {
    std::vector<std::optional<SongRow>> bySha256;
    std::vector<std::optional<SongRow>> byMd5;
};

// One part of the pass: the rows in [first, last] of the song table. Runs on a thread of its own
// and so only returns what went wrong, for the calling thread to log.
struct PassPart {
    std::int64_t first = 0;
    std::int64_t last = 0;
    FoundSongs found;
    std::string failure;
};

SongRow songRowOf(sqlite3_stmt* row, std::string_view otherHash) {
    return {asciiLower(std::string(otherHash)), entryTitle({{}, {}, columnText(row, 2), columnText(row, 3), -1}),
            columnInt(row, 4)};
}

void readPart(const std::filesystem::path& songDb, const std::string& sql, const WantedCharts& wanted,
              PassPart& part) noexcept {
    try {
        part.found.bySha256.resize(wanted.sha256s.size());
        part.found.byMd5.resize(wanted.md5s.size());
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
            const std::string_view md5 = columnView(row, 0);
            const std::string_view sha256 = columnView(row, 1);
            if (const std::uint32_t id = wanted.md5s.find(md5); id != DigestIndex::kMissing) {
                if (!part.found.byMd5[id]) part.found.byMd5[id] = songRowOf(row, sha256);
            }
            if (const std::uint32_t id = wanted.sha256s.find(sha256); id != DigestIndex::kMissing) {
                if (!part.found.bySha256[id]) part.found.bySha256[id] = songRowOf(row, md5);
            }
        });
        if (result != SQLITE_DONE) part.failure = sqliteErrorMessage(db.get());
    } catch (const std::exception& error) {
        part.failure = error.what();
    }
}

// The first and last rowid of the song table; nullopt for a table without rowids. Asked apart,
// each is one step down the table's tree; together they would be a scan.
std::optional<std::pair<std::int64_t, std::int64_t>> rowidRange(sqlite3* db, const SongTable& table) {
    const std::string name = table.name;
    const std::string sql = "SELECT (SELECT MIN(rowid) FROM " + name + "), (SELECT MAX(rowid) FROM " + name + ");";
    SqliteStatement statement;
    if (prepareSqlite(db, sql, statement) != SQLITE_OK || !statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return std::pair{columnInt64(statement.get(), 0), columnInt64(statement.get(), 1)};
}

// The table's rows split into about equal rowid ranges, one per core (at most a few: beyond that
// the reads only wait for each other); empty for a table without rowids, which is read whole.
std::vector<PassPart> splitRows(sqlite3* db, const SongTable& table) {
    const auto range = rowidRange(db, table);
    if (!range) return {};
    const auto [first, last] = *range;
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

// Takes what `part` found where no earlier part found anything.
void mergeFound(FoundSongs& into, FoundSongs& part) {
    const auto merge = [](std::vector<std::optional<SongRow>>& earlier, std::vector<std::optional<SongRow>>& later) {
        for (std::size_t id = 0; id < earlier.size(); ++id) {
            if (!earlier[id] && later[id]) earlier[id] = std::move(later[id]);
        }
    };
    merge(into.bySha256, part.bySha256);
    merge(into.byMd5, part.byMd5);
}

void fillInChart(ListedChart& chart, const WantedCharts& wanted, const FoundSongs& found) {
    const bool namedByMd5 = chart.sha256.empty();
    const std::optional<SongRow>& song = namedByMd5 ? found.byMd5[wanted.md5s.find(chart.md5)]
                                                    : found.bySha256[wanted.sha256s.find(chart.sha256)];
    if (!song) return;
    if (namedByMd5) {
        chart.sha256 = song->otherHash;
    } else if (chart.md5.empty()) {
        chart.md5 = song->otherHash;
    }
    // A chart the song data holds without a title keeps the one the table gave.
    if (!song->title.empty()) chart.title = song->title;
    if (song->notes > 0) chart.best.notes = song->notes;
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
    for (PassPart& part : parts) {
        if (!part.failure.empty()) {
            std::cerr << "[ERROR] Failed to read " << songDb.string() << ": " << part.failure << '\n';
            return fetchFailure(EIO);
        }
    }
    // Earlier rows first, as one pass in rowid order would keep them.
    FoundSongs& found = parts.front().found;
    for (std::size_t i = 1; i < parts.size(); ++i) mergeFound(found, parts[i].found);
    forEachListedChart(listings, [&](ListedChart& chart) { fillInChart(chart, wanted, found); });
    return fetchSuccess();
}
