#include "sources/bmz/clear_standings.h"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sqlite3.h>

#include "base/digest_index.h"
#include "base/warnings.h"
#include "sources/bmz/database.h"
#include "sources/bmz/difficulty_tables.h"
#include "sources/listed_songs.h"
#include "sources/sqlite_handle.h"
#include "tables/table_files.h"

namespace {

// Asked for the entries of the tables with the URL, SQLite reads only theirs through the index on
// table_id; as a join ordered by id it scans every table's entries for each table.
const std::string kListingQuery =
    std::string("SELECT (SELECT dt.symbol FROM difficulty_tables dt WHERE dt.id = dte.table_id), dte.level, ") +
    kBmzEntryMd5Expression +
    ", LOWER(COALESCE(dte.sha256, '')), dte.title FROM difficulty_table_entries dte "
    "WHERE dte.table_id IN (SELECT id FROM difficulty_tables WHERE source_url = ?1) ORDER BY dte.id;";

constexpr SongTable kChartTable{"charts", "md5, sha256, title, subtitle, total_notes"};

// The plays the update record counts as the player's own, so that the clear status never shows a
// best the update record would not.
const std::string kPlayQuery = "SELECT chart_sha256, " + clearTypeExpression("clear_type") +
                               ", bp, ex_score FROM score_history WHERE " + localPlayCondition +
                               " AND double_option = 'Off';";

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
    std::unordered_set<std::string> listed;  // the charts' keys, so that a chart listed twice shows once
};

// Reads one table's levels with the prepared listing query, which is reset afterwards; nullopt
// when stepping fails.
std::optional<std::vector<ListedLevel>> readListedLevels(sqlite3_stmt* query, const std::string& url) {
    std::vector<LevelBeingRead> read;
    std::unordered_map<std::string, std::size_t> byText;
    sqlite3_bind_text(query, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
    const int result = stepRows(query, [&] {
        ListedChart chart{columnText(query, 2), columnText(query, 3), columnText(query, 4), {}};
        if (chart.md5.empty() && chart.sha256.empty()) return;
        std::string text = columnText(query, 1);
        const auto [at, added] = byText.try_emplace(text, read.size());
        if (added) read.push_back({text, {columnText(query, 0) + text, {}}, {}});
        LevelBeingRead& level = read[at->second];
        if (level.listed.insert(chart.md5.empty() ? chart.sha256 : chart.md5).second) {
            level.level.charts.push_back(std::move(chart));
        }
    });
    sqlite3_reset(query);
    sqlite3_clear_bindings(query);
    if (result != SQLITE_DONE) {
        std::cerr << "[ERROR] Failed to read BMZ table: " << url << '\n';
        return std::nullopt;
    }
    std::ranges::sort(read, levelBefore, &LevelBeingRead::text);
    std::vector<ListedLevel> levels;
    levels.reserve(read.size());
    for (LevelBeingRead& level : read) levels.push_back(std::move(level.level));
    return levels;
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
// twice as long on 100,000 plays.
bool readBests(sqlite3* db, const DigestIndex& charts, BestsByChart& bests) {
    SqliteStatement query;
    if (!prepareStatement(db, kPlayQuery, query)) return false;
    bests.assign(charts.size(), std::nullopt);
    sqlite3_stmt* row = query.get();
    const int result = stepRows(row, [&] {
        const std::uint32_t id = charts.find(columnView(row, 0));
        if (id == DigestIndex::kMissing) return;
        takeIntoBest(bests[id] ? *bests[id] : bests[id].emplace(), row, 1);
    });
    if (result != SQLITE_DONE) std::cerr << "[ERROR] SQL step error (score_history)\n";
    return result == SQLITE_DONE;
}

}  // namespace

std::vector<TableListing> readBmzTableListings(const std::vector<DifficultyTable>& tables,
                                               const std::filesystem::path& libraryDb) {
    std::vector<TableListing> listings;
    listings.reserve(tables.size());
    for (const DifficultyTable& table : tables) listings.push_back({table.name, true, {}, {}});
    if (tables.empty()) return listings;
    SqliteConnection db;
    SqliteStatement query;
    if (!openDatabase(db, libraryDb) || !prepareStatement(db.get(), kListingQuery, query)) {
        for (TableListing& listing : listings) listing.readable = false;
        addWarning(unreadableBmzTablesWarning(libraryDb));
        return listings;
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        std::optional<std::vector<ListedLevel>> levels = readListedLevels(query.get(), tables[i].path);
        if (!levels) {
            listings[i].readable = false;
            addWarning(unreadableBmzTablesWarning(libraryDb));
            continue;
        }
        if (levels->empty()) addWarning(emptyBmzTableWarning(tables[i].path));
        listings[i].levels = std::move(*levels);
    }
    return listings;
}

FetchStatus readBmzListedSongs(const std::filesystem::path& libraryDb, std::vector<TableListing>& listings) {
    if (!pathExists(libraryDb)) {
        std::cerr << "[ERROR] DB not found: " << libraryDb.string() << '\n';
        return fetchFailure(ENOENT);
    }
    return fillInListedCharts(libraryDb, kChartTable, listings);
}

FetchStatus readBmzStandings(const std::filesystem::path& scoreDb, std::vector<TableListing>& listings) {
    std::cout << "[INFO] Start reading clear standings from BMZ score.db\n";
    SqliteConnection scores;
    if (!openDatabase(scores, scoreDb)) return openFailure(scoreDb);
    if (!checkBmzSchema(scores.get())) return fetchFailure(EIO);

    const DigestIndex charts = listedSha256s(listings);
    BestsByChart bests;
    if (!readBests(scores.get(), charts, bests)) return fetchFailure(EIO);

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
    std::cout << "[INFO] BMZ listed charts: " << listed << ", played: " << played << '\n';
    return fetchSuccess();
}
