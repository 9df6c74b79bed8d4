#include "sources/listed_songs.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "base/digest_index.h"
#include "base/log.h"
#include "base/text_encoding.h"
#include "os/utf8_path.h"
#include "sources/row_range_pass.h"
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

SongRow songRowOf(sqlite3_stmt* row, std::string_view otherHash) {
    return {asciiLower(std::string(otherHash)), entryTitle({{}, {}, columnText(row, 2), columnText(row, 3), -1}),
            columnInt(row, 4)};
}

// Keeps the first row of each wanted hash in `found`.
void takeSongRow(sqlite3_stmt* row, const WantedCharts& wanted, FoundSongs& found) {
    const std::string_view md5 = columnView(row, 0);
    const std::string_view sha256 = columnView(row, 1);
    if (const std::uint32_t id = wanted.md5s.find(md5); id != DigestIndex::kMissing) {
        if (!found.byMd5[id]) found.byMd5[id] = songRowOf(row, sha256);
    }
    if (const std::uint32_t id = wanted.sha256s.find(sha256); id != DigestIndex::kMissing) {
        if (!found.bySha256[id]) found.bySha256[id] = songRowOf(row, md5);
    }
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

void takeIntoBest(Standing& best, const Standing& other) {
    best.clear = std::max(best.clear, other.clear);
    best.bp = std::min(best.bp, other.bp);
    best.score = std::max(best.score, other.score);
}

Failure songDataFailure(FetchStatus status, const std::filesystem::path& songDb) {
    return {status, "the song data could not be read: " + os::utf8FromPath(songDb)};
}

FetchStatus fillInListedCharts(const std::filesystem::path& songDb, SongTable table,
                               std::vector<TableListing>& listings) {
    const std::vector<RowRange> ranges = splitRowids(songDb, table.name);
    const WantedCharts wanted = wantedCharts(listings);
    std::vector<FoundSongs> parts(ranges.size());
    for (FoundSongs& part : parts) {
        part.bySha256.resize(wanted.sha256s.size());
        part.byMd5.resize(wanted.md5s.size());
    }
    const std::string failure = readRowRanges(songDb, {.columns = table.columns, .table = table.name}, ranges,
                                              [&](std::size_t range, sqlite3_stmt* row) { takeSongRow(row, wanted, parts[range]); });
    if (!failure.empty()) {
        logLine(LogTag::Error, "Failed to read ", os::utf8FromPath(songDb), ": ", failure);
        return fetchFailure(EIO);
    }
    // Earlier rows first, as one pass in rowid order would keep them.
    FoundSongs& found = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) mergeFound(found, parts[i]);
    forEachListedChart(listings, [&](ListedChart& chart) { fillInChart(chart, wanted, found); });
    return fetchSuccess();
}
