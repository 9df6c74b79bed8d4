#include "sources/beatoraja/results_history.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "base/saturating.h"
#include "base/warnings.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/beatoraja/song_lookup.h"
#include "sources/sqlite_handle.h"

namespace {

// The play history of other tools lies beside the program's own files.
const std::filesystem::path kResultsPath = "results.db";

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
                        const Period& period, std::vector<UpdateRecord>& history) {
    std::cout << "[INFO] Start fetching history from history DB\n";
    SqliteConnection db;
    if (openBeatorajaDatabase(historyPath, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Cannot open history DB: " << sqliteErrorMessage(db.get()) << "\n";
        return fetchFailure();
    }
    const bool range = period.mode == ReferenceMode::Range;
    SqliteStatement query;
    if (prepareSqlite(db.get(), range ? queries.range : queries.since, query) != SQLITE_OK || !query) {
        std::cerr << "[ERROR] SQL prepare error in history DB\n";
        return fetchFailure();
    }
    sqlite3_bind_int64(query.get(), 1, range ? period.rangeStart : period.start);
    if (range) sqlite3_bind_int64(query.get(), 2, period.rangeEnd);
    const std::size_t first = history.size();
    if (stepRows(query.get(), [&] { history.push_back(historyRecord(query.get())); }) != SQLITE_DONE) {
        std::cerr << "[ERROR] Reading the history DB failed: " << sqliteErrorMessage(db.get()) << "\n";
        return fetchFailure();
    }
    // Oldest first; plays of the same second keep the order of the table.
    std::stable_sort(history.begin() + static_cast<std::ptrdiff_t>(first), history.end(),
                     [](const UpdateRecord& a, const UpdateRecord& b) { return a.date < b.date; });
    return fetchSuccess();
}

// results.db, written by other tools, when the working folder has one; else the play log
// beatoraja keeps itself in the player folder. nullopt (reported) when there is neither.
std::optional<std::filesystem::path> historyFile(const std::filesystem::path& playerFolder) {
    if (existsOrThrow(kResultsPath)) return kResultsPath;
    const std::filesystem::path playLog = playerFolder / "scoredatalog.db";
    if (!playerFolder.empty() && existsOrThrow(playLog)) {
        std::cout << "[INFO] results.db not found; reading the play history from scoredatalog.db\n";
        return playLog;
    }
    std::cerr << "[ERROR] results.db not found.\n";
    addWarning("全件タイムライン用の results.db が見つからないため、全件タイムラインは生成されません。\n  " +
               absolutePathOf(kResultsPath).string());
    return std::nullopt;
}

}  // namespace

FetchStatus readResultsHistory(const std::filesystem::path& resultsPath, const Period& period,
                               std::vector<UpdateRecord>& history) {
    return readHistory(resultsPath, kResultsQueries, period, history);
}

FetchStatus readScoreDataLogHistory(const std::filesystem::path& scoreDataLogPath, const Period& period,
                                    std::vector<UpdateRecord>& history) {
    return readHistory(scoreDataLogPath, kScoreDataLogQueries, period, history);
}

std::optional<PlayHistory> readBeatorajaHistory(const std::filesystem::path& playerFolder,
                                                const std::filesystem::path& songDbPath, const Period& period,
                                                KnownCharts& known) {
    const std::optional<std::filesystem::path> file = historyFile(playerFolder);
    if (!file) return std::nullopt;
    PlayHistory history;
    const FetchStatus read = *file == kResultsPath ? readResultsHistory(*file, period, history.plays)
                                                   : readScoreDataLogHistory(*file, period, history.plays);
    if (read) {
        std::cerr << "[ERROR] Fetching history db failed.\n";
        addWarning(file->filename().string() + " の読み込みに失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    if (history.plays.empty()) {
        std::cerr << "[WARN] History is empty.\n";
        return std::nullopt;
    }
    if (lookUpHistorySongs(songDbPath, history.plays, known, history.songs)) {
        std::cerr << "[ERROR] Resolving history song info failed.\n";
        addWarning(
            "全件タイムラインの曲情報(songdata.db)の取得に失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    return history;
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
