#include "sources/bmz/clear_standings.h"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sqlite3.h>

#include "base/digest_index.h"
#include "base/file_checks.h"
#include "base/log.h"
#include "base/warnings.h"
#include "os/utf8_path.h"
#include "sources/bmz/database.h"
#include "sources/bmz/difficulty_tables.h"
#include "sources/listed_songs.h"
#include "sources/row_range_pass.h"
#include "sources/sqlite_handle.h"
#include "tables/table_files.h"

namespace {

// Every table's entries in one pass in the order they were added: a query per table through the
// index on table_id fetches each entry's row apart and takes several times as long. The MD5 of an
// entry named by SHA-256 alone comes from the pass over the charts that follows.
constexpr const char* kEntriesQuery =
    "SELECT table_id, level, LOWER(COALESCE(md5, '')), LOWER(COALESCE(sha256, '')), title "
    "FROM difficulty_table_entries ORDER BY id;";

constexpr SongTable kChartTable{"charts", "md5, sha256, title, subtitle, total_notes"};

// The plays the update record counts as the player's own, so that the clear status never shows a
// best the update record would not.
const RowPass kPlays{.columns = "chart_sha256, " + clearTypeExpression("clear_type") + ", bp, ex_score",
                     .table = "score_history",
                     .condition = std::string(localPlayCondition) + " AND double_option = 'Off'"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two runs of digits by the numbers they write; leading zeros do not count.
std::strong_ordering compareDigitRuns(std::string_view a, std::string_view b) {
    const auto significant = [](std::string_view run) {
        return run.substr(std::min(run.find_first_not_of('0'), run.size()));
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a <=> b;
}

// A level text that is a number: "12", "0.5", "-1".
struct LevelNumber {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

std::optional<LevelNumber> levelNumberOf(std::string_view text) {
    const auto digits = [](std::string_view run) {
        return !run.empty() && std::ranges::all_of(run, isDigit);
    };
    LevelNumber number;
    number.negative = text.starts_with('-');
    if (number.negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    number.whole = text.substr(0, point);
    if (point != std::string_view::npos) number.fraction = text.substr(point + 1);
    if (!digits(number.whole) || (point != std::string_view::npos && !digits(number.fraction)))
        return std::nullopt;
    return number;
}

// By value; a fraction's digits compare as written, which orders "0.5" and "0.50" apart but
// never against their value.
std::strong_ordering compareLevelNumbers(const LevelNumber& a, const LevelNumber& b) {
    if (a.negative != b.negative) return b.negative <=> a.negative;
    std::strong_ordering magnitude = compareDigitRuns(a.whole, b.whole);
    if (magnitude == 0) magnitude = a.fraction <=> b.fraction;
    return a.negative ? 0 <=> magnitude : magnitude;
}

// Byte by byte, except that where both texts have digits the two runs compare by value: "sl2"
// before "sl10".
std::strong_ordering compareLevelTexts(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) <=> static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
            continue;
        }
        const std::size_t runA = std::min(a.find_first_not_of("0123456789", i), a.size());
        const std::size_t runB = std::min(b.find_first_not_of("0123456789", j), b.size());
        if (const auto order = compareDigitRuns(a.substr(i, runA - i), b.substr(j, runB - j)); order != 0) {
            return order;
        }
        i = runA;
        j = runB;
    }
    return (a.size() - i) <=> (b.size() - j);
}

// Tables name their levels freely; numbers come first by value, then the other texts. Texts
// equal by that order (such as "01" and "1") stay in byte order, so that every order is one.
bool levelBefore(std::string_view a, std::string_view b) {
    const std::optional<LevelNumber> numberA = levelNumberOf(a);
    const std::optional<LevelNumber> numberB = levelNumberOf(b);
    std::strong_ordering order = std::strong_ordering::equal;
    if (numberA && numberB) {
        order = compareLevelNumbers(*numberA, *numberB);
    } else if (numberA || numberB) {
        order = numberA ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
        order = compareLevelTexts(a, b);
    }
    return order != 0 ? order < 0 : a < b;
}

// A level as its entries are read, under the table's own text of it.
struct LevelBeingRead {
    std::string text;
    ListedLevel level;
};

// One chosen table's levels as they are read.
struct TableBeingRead {
    std::vector<LevelBeingRead> levels;
    std::unordered_map<std::string, std::size_t> byText;

    void add(const std::string& symbol, const std::string& text, ListedChart chart) {
        const auto [at, added] = byText.try_emplace(text, levels.size());
        if (added) levels.push_back({text, {symbol + text, {}}});
        levels[at->second].level.charts.push_back(std::move(chart));
    }

    // The levels in their natural order.
    std::vector<ListedLevel> sortedLevels() {
        std::ranges::sort(levels, levelBefore, &LevelBeingRead::text);
        std::vector<ListedLevel> sorted;
        sorted.reserve(levels.size());
        for (LevelBeingRead& level : levels) sorted.push_back(std::move(level.level));
        return sorted;
    }
};

// Reads the entries of the feeding tables into the chosen tables they feed; false when stepping
// fails.
bool readEntries(sqlite3* db, const FeedingTables& feeding, std::vector<TableBeingRead>& read) {
    SqliteStatement query;
    if (!prepareStatement(db, kEntriesQuery, query)) return false;
    sqlite3_stmt* row = query.get();
    return stepRows(row, [&] {
        const auto table = feeding.find(columnInt64(row, 0));
        if (table == feeding.end()) return;
        ListedChart chart{columnText(row, 2), columnText(row, 3), columnText(row, 4), {}};
        if (chart.md5.empty() && chart.sha256.empty()) return;
        const std::string text = columnText(row, 1);
        for (const std::size_t chosen : table->second.chosen) read[chosen].add(table->second.symbol, text, chart);
    }) == SQLITE_DONE;
}

// Keeps the first of the charts a level lists more than once, by either hash: run once the song
// data has filled in the other hash.
void dropRepeatedCharts(std::vector<TableListing>& listings) {
    for (TableListing& listing : listings) {
        for (ListedLevel& level : listing.levels) {
            std::unordered_set<std::string_view> listed;
            std::vector<ListedChart> kept;
            kept.reserve(level.charts.size());
            for (ListedChart& chart : level.charts) {
                if (listed.insert(chart.md5.empty() ? chart.sha256 : chart.md5).second) kept.push_back(std::move(chart));
            }
            level.charts = std::move(kept);
        }
    }
}

// openDatabase logs why; the caller learns whether the file is missing (2) or unreadable (5).
FetchStatus openFailure(const std::filesystem::path& database) {
    return fetchFailure(pathExists(database) ? EIO : ENOENT);
}

// The listed charts' SHA-256, numbered for the bests.
DigestIndex listedSha256s(std::vector<TableListing>& listings) {
    DigestIndex charts;
    forEachListedChart(listings, [&](const ListedChart& chart) {
        if (!chart.sha256.empty()) charts.add(chart.sha256);
    });
    return charts;
}

using BestsByChart = std::vector<std::optional<Standing>>;

// The best of each of `charts` over the counted plays; false when score.db cannot be read. The
// plays are folded in here rather than by GROUP BY, which sorts every play first and takes about
// twice as long on 100,000 plays; parts of the history are read side by side.
bool readBests(const std::filesystem::path& scoreDb, const DigestIndex& charts, BestsByChart& bests) {
    const std::vector<RowRange> ranges = splitRowids(scoreDb, kPlays.table);
    std::vector<BestsByChart> parts(ranges.size(), BestsByChart(charts.size()));
    const std::string failure = readRowRanges(scoreDb, kPlays, ranges, [&](std::size_t range, sqlite3_stmt* row) {
        const std::uint32_t id = charts.find(columnView(row, 0));
        if (id == DigestIndex::kMissing) return;
        std::optional<Standing>& best = parts[range][id];
        takeIntoBest(best ? *best : best.emplace(), row, 1);
    });
    if (!failure.empty()) {
        logLine(LogTag::Error, "SQL step error (score_history): ", failure);
        return false;
    }
    bests = std::move(parts.front());
    for (std::size_t part = 1; part < parts.size(); ++part) {
        for (std::size_t id = 0; id < bests.size(); ++id) {
            const std::optional<Standing>& other = parts[part][id];
            if (other) takeIntoBest(bests[id] ? *bests[id] : bests[id].emplace(), *other);
        }
    }
    return true;
}

}  // namespace

std::vector<TableListing> readBmzTableListings(const std::vector<DifficultyTable>& tables,
                                               const std::filesystem::path& libraryDb) {
    std::vector<TableListing> listings;
    listings.reserve(tables.size());
    for (const DifficultyTable& table : tables) listings.push_back({table.name, true, {}, {}});
    if (tables.empty()) return listings;
    SqliteConnection db;
    FeedingTables feeding;
    std::vector<TableBeingRead> read(tables.size());
    if (!openDatabase(db, libraryDb) || !readFeedingTables(db.get(), tables, feeding) ||
        !readEntries(db.get(), feeding, read)) {
        logLine(LogTag::Error, "Failed to read the BMZ tables: ", sqliteErrorMessage(db.get()));
        for (TableListing& listing : listings) listing.readable = false;
        addWarning(unreadableBmzTablesWarning(libraryDb));
        return listings;
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        listings[i].levels = read[i].sortedLevels();
        if (listings[i].levels.empty()) addWarning(emptyBmzTableWarning(tables[i].path));
    }
    return listings;
}

FetchStatus readBmzListedSongs(const std::filesystem::path& libraryDb, std::vector<TableListing>& listings) {
    if (!pathExists(libraryDb)) {
        logLine(LogTag::Error, "DB not found: ", os::utf8FromPath(libraryDb));
        return fetchFailure(ENOENT);
    }
    const FetchStatus status = fillInListedCharts(libraryDb, kChartTable, listings);
    if (!status) dropRepeatedCharts(listings);
    return status;
}

FetchStatus readBmzStandings(const std::filesystem::path& scoreDb, std::vector<TableListing>& listings) {
    logLine(LogTag::Info, "Start reading clear standings from BMZ score.db");
    SqliteConnection scores;
    if (!openDatabase(scores, scoreDb)) return openFailure(scoreDb);
    if (!checkBmzSchema(scores.get())) return fetchFailure(EIO);

    const DigestIndex charts = listedSha256s(listings);
    BestsByChart bests;
    if (!readBests(scoreDb, charts, bests)) return fetchFailure(EIO);

    // BMZ tables list no courses, so only the levels' charts take part.
    std::size_t listed = 0;
    std::size_t played = 0;
    forEachListedChart(listings, [&](ListedChart& chart) {
        ++listed;
        if (chart.sha256.empty()) return;
        const std::optional<Standing>& best = bests[charts.find(chart.sha256)];
        if (!best) return;
        chart.best = {best->clear, best->bp, best->score, chart.best.notes};
        ++played;
    });
    logLine(LogTag::Info, "BMZ listed charts: ", listed, ", played: ", played);
    return fetchSuccess();
}
