#include "sources/bmz/clear_standings.h"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sqlite3.h>

#include "base/text_encoding.h"
#include "base/warnings.h"
#include "sources/bmz/database.h"
#include "sources/bmz/difficulty_tables.h"
#include "sources/sqlite_handle.h"
#include "tables/table_files.h"

namespace {

const std::string kListingQuery =
    std::string("SELECT dt.symbol, dte.level, ") + kBmzEntryMd5Expression +
    ", LOWER(COALESCE(dte.sha256, '')), dte.title FROM difficulty_table_entries dte "
    "JOIN difficulty_tables dt ON dt.id = dte.table_id WHERE dt.source_url = ?1 ORDER BY dte.id;";

constexpr const char* kRowBySha256 = "SELECT rowid FROM charts WHERE sha256 = ?1 LIMIT 1;";
constexpr const char* kRowByMd5 = "SELECT rowid FROM charts WHERE md5 = ?1 LIMIT 1;";
constexpr const char* kChartByRow =
    "SELECT sha256, md5, title, subtitle, total_notes FROM charts WHERE rowid = ?1;";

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

using BestsByChart = std::unordered_map<std::string, Standing, TextHash, std::equal_to<>>;

// Each chart's best over the counted plays, by sha256; false when score.db cannot be read. The
// plays are folded in here rather than by GROUP BY, which sorts every play first and takes about
// twice as long on 100,000 plays.
bool readBests(sqlite3* db, BestsByChart& bests) {
    SqliteStatement query;
    if (!prepareStatement(db, kPlayQuery, query)) return false;
    sqlite3_stmt* row = query.get();
    const int result = stepRows(row, [&] {
        const std::string_view chart = columnView(row, 0);
        auto found = bests.find(chart);
        if (found == bests.end()) found = bests.emplace(chart, Standing{}).first;
        Standing& best = found->second;
        best.clear = std::max(best.clear, columnInt(row, 1));
        if (!columnIsNull(row, 2)) best.bp = std::min(best.bp, columnInt(row, 2));
        if (!columnIsNull(row, 3)) best.score = std::max(best.score, columnInt(row, 3));
    });
    if (result != SQLITE_DONE) std::cerr << "[ERROR] SQL step error (score_history)\n";
    return result == SQLITE_DONE;
}

// The charts of library.db the listings name: the row of each hash a table gave, and each row's data.
struct LibraryCharts {
    std::unordered_map<std::string, std::int64_t> rowBySha256;
    std::unordered_map<std::string, std::int64_t> rowByMd5;  // of charts a table names by MD5 alone
    std::unordered_map<std::int64_t, SongInfo> songs;
};

template <class Value>
void sortDistinct(std::vector<Value>& values) {
    std::ranges::sort(values);
    const auto [repeats, end] = std::ranges::unique(values);
    values.erase(repeats, end);
}

// Steps the bound probe once, hands a row it finds to `onRow` and resets it; false when
// library.db cannot be read.
template <class OnRow>
bool probe(sqlite3* db, sqlite3_stmt* statement, OnRow onRow) {
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) onRow();
    sqlite3_reset(statement);
    if (result == SQLITE_ROW || result == SQLITE_DONE) return true;
    std::cerr << "[ERROR] SQL step error (charts): " << sqliteErrorMessage(db) << '\n';
    return false;
}

// The rowid of each of `hashes` that `sql` finds. Probing in key order walks the index pages in
// order, so each is read once, not once per probe.
bool findRows(sqlite3* db, const char* sql, std::vector<std::string_view> hashes,
              std::unordered_map<std::string, std::int64_t>& rows) {
    SqliteStatement statement;
    if (!prepareStatement(db, sql, statement)) return false;
    sortDistinct(hashes);
    rows.reserve(hashes.size());
    for (const std::string_view hash : hashes) {
        sqlite3_bind_text(statement.get(), 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
        const auto found = [&] { rows.try_emplace(std::string(hash), columnInt64(statement.get(), 0)); };
        if (!probe(db, statement.get(), found)) return false;
    }
    return true;
}

// The data of each of the rows `library` found, read in rowid order.
bool readSongs(sqlite3* db, LibraryCharts& library) {
    std::vector<std::int64_t> rows;
    for (const auto* found : {&library.rowBySha256, &library.rowByMd5}) {
        for (const auto& [hash, row] : *found) rows.push_back(row);
    }
    sortDistinct(rows);
    SqliteStatement statement;
    if (!prepareStatement(db, kChartByRow, statement)) return false;
    sqlite3_stmt* read = statement.get();
    library.songs.reserve(rows.size());
    for (const std::int64_t row : rows) {
        sqlite3_bind_int64(read, 1, row);
        const auto found = [&] {
            library.songs.try_emplace(
                row, SongInfo{columnText(read, 0), asciiLower(columnText(read, 1)), columnText(read, 2),
                              columnText(read, 3), columnInt(read, 4)});
        };
        if (!probe(db, read, found)) return false;
    }
    return true;
}

// Finding the rows by their hashes first and reading them in rowid order reads each page of the
// charts once; reading each row as its hash is found reads about three times as many pages.
bool lookUpCharts(sqlite3* db, const std::vector<ListedChart*>& charts, LibraryCharts& library) {
    std::vector<std::string_view> sha256s;
    std::vector<std::string_view> md5s;
    for (const ListedChart* chart : charts) {
        if (!chart->sha256.empty()) {
            sha256s.push_back(chart->sha256);
        } else if (!chart->md5.empty()) {
            md5s.push_back(chart->md5);
        }
    }
    const ReadTransaction transaction(db);
    return findRows(db, kRowBySha256, std::move(sha256s), library.rowBySha256) &&
           findRows(db, kRowByMd5, std::move(md5s), library.rowByMd5) && readSongs(db, library);
}

const SongInfo* libraryChartOf(const LibraryCharts& library, const ListedChart& chart) {
    const auto& rows = chart.sha256.empty() ? library.rowByMd5 : library.rowBySha256;
    const auto row = rows.find(chart.sha256.empty() ? chart.md5 : chart.sha256);
    if (row == rows.end()) return nullptr;
    const auto song = library.songs.find(row->second);
    return song != library.songs.end() ? &song->second : nullptr;
}

void adoptLibraryChart(ListedChart& chart, const SongInfo& song) {
    if (chart.sha256.empty()) chart.sha256 = song.sha256;
    if (chart.md5.empty()) chart.md5 = song.md5;
    // A chart the song data holds without a title keeps the one the table gave.
    if (std::string title = entryTitle(song); !title.empty()) chart.title = std::move(title);
    chart.best.notes = song.notes;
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

FetchStatus readBmzStandings(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                             std::vector<TableListing>& listings) {
    std::cout << "[INFO] Start reading clear standings from BMZ score.db\n";
    SqliteConnection scores;
    if (!openDatabase(scores, scoreDb)) return openFailure(scoreDb);
    if (!checkBmzSchema(scores.get())) return fetchFailure(EIO);
    SqliteConnection library;
    if (!openDatabase(library, libraryDb)) return openFailure(libraryDb);

    // BMZ tables list no courses, so only the levels' charts take part.
    std::vector<ListedChart*> charts;
    for (TableListing& listing : listings) {
        for (ListedLevel& level : listing.levels) {
            for (ListedChart& chart : level.charts) charts.push_back(&chart);
        }
    }
    // Both databases are read before any chart changes, so that a failure leaves the listings as given.
    BestsByChart bests;
    if (!readBests(scores.get(), bests)) return fetchFailure(EIO);
    LibraryCharts known;
    if (!lookUpCharts(library.get(), charts, known)) return fetchFailure(EIO);

    std::size_t played = 0;
    for (ListedChart* chart : charts) {
        if (const SongInfo* song = libraryChartOf(known, *chart)) adoptLibraryChart(*chart, *song);
        if (chart->sha256.empty()) continue;
        const auto best = bests.find(chart->sha256);
        if (best == bests.end()) continue;
        chart->best = {best->second.clear, best->second.bp, best->second.score, chart->best.notes};
        ++played;
    }
    std::cout << "[INFO] BMZ listed charts: " << charts.size() << ", played: " << played << '\n';
    return fetchSuccess();
}
