#include "sources/beatoraja/results_history.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <unordered_set>

#include <sqlite3.h>

#include "base/saturating.h"
#include "config/settings.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/beatoraja/song_lookup.h"
#include "sources/sqlite_handle.h"

namespace {

// The two queries of one play-history table, both giving rows of the same shape. They leave the
// order to the program: SQLite sorts with its page cache's few megabytes and spills the rest,
// about 200 ms for 150,000 plays where sorting the records takes a few.
struct HistoryQueries {
    const char* range;
    const char* since;
};

constexpr HistoryQueries kResultsQueries{
    "SELECT sha256, clear, exscore, ebd, lbd, epr, lpr, ems, lms, mode, date FROM bms_results "
    "WHERE date >= ? AND date <= ?;",
    "SELECT sha256, clear, exscore, ebd, lbd, epr, lpr, ems, lms, mode, date FROM bms_results "
    "WHERE date >= ?;"};

// beatoraja keeps no EX score column in its play log; it is worked out as everywhere else. The
// table has no index, so each query is one scan of it.
constexpr HistoryQueries kScoreDataLogQueries{
    "SELECT sha256, clear, 2 * (epg + lpg) + egr + lgr, ebd, lbd, epr, lpr, ems, lms, mode, date "
    "FROM scoredatalog WHERE date >= ? AND date <= ?;",
    "SELECT sha256, clear, 2 * (epg + lpg) + egr + lgr, ebd, lbd, epr, lpr, ems, lms, mode, date "
    "FROM scoredatalog WHERE date >= ?;"};

UpdateRecord historyRecord(sqlite3_stmt* row) {
    UpdateRecord record;
    record.chartHash = columnText(row, 0);
    record.clear = columnInt(row, 1);
    record.score = columnInt(row, 2);
    // Six 32-bit counts are summed in 64 bits, so a corrupt row cannot overflow.
    std::int64_t bp = 0;
    for (int column = 3; column <= 8; ++column) bp += columnInt(row, column);
    record.bp = saturateToInt32(bp);
    record.mode = columnInt(row, 9);
    record.date = columnInt(row, 10);
    record.oldClear = 0;
    record.oldScore = 0;
    record.oldBp = kUnknownBp;
    return record;
}

// One play per chart or course is enough to find its song; repeated plays would only repeat the
// course look-ups.
std::vector<UpdateRecord> onePlayPerHash(const std::vector<UpdateRecord>& history) {
    std::vector<UpdateRecord> plays;
    std::unordered_set<std::string_view> seen;
    for (const UpdateRecord& record : history) {
        if (seen.insert(record.chartHash).second) plays.push_back(record);
    }
    return plays;
}

FetchStatus readHistory(const std::filesystem::path& historyPath, const HistoryQueries& queries,
                        std::vector<UpdateRecord>& history) {
    std::cout << "[INFO] Start fetching history from history DB\n";
    SqliteConnection db;
    if (openBeatorajaDatabase(historyPath, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Cannot open history DB: " << sqliteErrorMessage(db.get()) << "\n";
        return fetchFailure();
    }
    const Settings& current = settings();
    const bool range = current.referenceMode == ReferenceMode::Range;
    SqliteStatement query;
    if (prepareSqlite(db.get(), range ? queries.range : queries.since, query) != SQLITE_OK || !query) {
        std::cerr << "[ERROR] SQL prepare error in history DB\n";
        return fetchFailure();
    }
    sqlite3_bind_int64(query.get(), 1, range ? current.rangeStart : current.referenceTime);
    if (range) sqlite3_bind_int64(query.get(), 2, current.rangeEnd);
    const std::size_t first = history.size();
    stepRows(query.get(), [&] { history.push_back(historyRecord(query.get())); });
    // Oldest first; plays of the same second keep the order of the table.
    std::stable_sort(history.begin() + static_cast<std::ptrdiff_t>(first), history.end(),
                     [](const UpdateRecord& a, const UpdateRecord& b) { return a.date < b.date; });
    return fetchSuccess();
}

}  // namespace

FetchStatus readResultsHistory(const std::filesystem::path& resultsPath, std::vector<UpdateRecord>& history) {
    return readHistory(resultsPath, kResultsQueries, history);
}

FetchStatus readScoreDataLogHistory(const std::filesystem::path& scoreDataLogPath,
                                    std::vector<UpdateRecord>& history) {
    return readHistory(scoreDataLogPath, kScoreDataLogQueries, history);
}

FetchStatus lookUpHistorySongs(const std::filesystem::path& songDbPath,
                               const std::vector<UpdateRecord>& history, KnownCharts& known,
                               std::vector<SongInfo>& songs) {
    SqliteConnection db;
    if (openBeatorajaDatabase(songDbPath, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Database open error in songdata path: " << sqliteErrorMessage(db.get()) << "\n";
        return fetchFailure();
    }
    // A query that cannot run leaves the plays without songs, which only leaves the view out.
    findSongs(db.get(), onePlayPerHash(history), known, songs);
    return fetchSuccess();
}
