#include "sources/beatoraja/results_history.h"

#include <optional>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "base/log.h"
#include "base/saturating.h"
#include "os/utf8_path.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/beatoraja/song_lookup.h"
#include "sources/play_collector.h"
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

void addHistoryRow(sqlite3_stmt* row, HistoryCollector& history) {
    // Six 32-bit counts are summed in 64 bits, so a corrupt row cannot overflow.
    std::int64_t bp = 0;
    for (int column = 3; column <= 8; ++column) bp += columnInt(row, column);
    history.add(columnView(row, 0), columnInt(row, 9),
                HistoryPlay{0, columnInt(row, 1), saturateToInt32(bp), columnInt(row, 2), columnInt64(row, 10)});
}

FetchStatus readHistory(const std::filesystem::path& historyPath, const HistoryQueries& queries,
                        const Period& period, HistoryCollector& history) {
    logLine(LogTag::Info, "Start fetching history from history DB");
    SqliteConnection db;
    if (openBeatorajaDatabase(historyPath, db) != SQLITE_OK) {
        logLine(LogTag::Error, "Cannot open history DB: ", sqliteErrorMessage(db.get()));
        return fetchFailure();
    }
    const bool range = period.mode == ReferenceMode::Range;
    SqliteStatement query;
    if (prepareSqlite(db.get(), range ? queries.range : queries.since, query) != SQLITE_OK || !query) {
        logLine(LogTag::Error, "SQL prepare error in history DB");
        return fetchFailure();
    }
    sqlite3_bind_int64(query.get(), 1, range ? period.rangeStart : period.start);
    if (range) sqlite3_bind_int64(query.get(), 2, period.rangeEnd);
    if (stepRows(query.get(), [&] { addHistoryRow(query.get(), history); }) != SQLITE_DONE) {
        logLine(LogTag::Error, "Reading the history DB failed: ", sqliteErrorMessage(db.get()));
        return fetchFailure();
    }
    // Oldest first; plays of the same second keep the order of the table.
    history.sortByTime();
    return fetchSuccess();
}

Failure historyFileFailure(const std::error_code& status, const std::filesystem::path& file) {
    return Failure{status, os::utf8FromPath(file.filename()) + " の読み込みに失敗したため、全件タイムラインは生成されません。"};
}

// Whether `file` is there; a test that fails counts as a file that cannot be read.
Expected<bool> historyFileFound(const std::filesystem::path& file) {
    const Expected<bool> found = testedExistence(file);
    if (found) return found;
    logLine(LogTag::Error, "Could not test whether ", os::utf8FromPath(file), " exists: ",
            found.failure().status.message());
    return historyFileFailure(found.failure().status, file);
}

// results.db, written by other tools, when the working folder has one; else the play log
// beatoraja keeps itself in the player folder. A failure (logged) when there is neither.
Expected<std::filesystem::path> historyFile(const std::filesystem::path& playerFolder) {
    const Expected<bool> results = historyFileFound(kResultsPath);
    if (!results) return results.failure();
    if (*results) return kResultsPath;
    const std::filesystem::path playLog = playerFolder / "scoredatalog.db";
    if (!playerFolder.empty()) {
        const Expected<bool> log = historyFileFound(playLog);
        if (!log) return log.failure();
        if (*log) {
            logLine(LogTag::Info, "results.db not found; reading the play history from scoredatalog.db");
            return playLog;
        }
    }
    logLine(LogTag::Error, "results.db not found.");
    return Failure{std::make_error_code(std::errc::no_such_file_or_directory),
                   "全件タイムライン用の results.db が見つからないため、全件タイムラインは生成されません。\n  " +
                       os::utf8FromPath(absolutePathOf(kResultsPath))};
}

}  // namespace

FetchStatus readResultsHistory(const std::filesystem::path& resultsPath, const Period& period,
                               HistoryCollector& history) {
    return readHistory(resultsPath, kResultsQueries, period, history);
}

FetchStatus readScoreDataLogHistory(const std::filesystem::path& scoreDataLogPath, const Period& period,
                                    HistoryCollector& history) {
    return readHistory(scoreDataLogPath, kScoreDataLogQueries, period, history);
}

Expected<PlayHistory> readBeatorajaHistory(const std::filesystem::path& playerFolder,
                                           const std::filesystem::path& songDbPath, const Period& period,
                                           KnownCharts& known) {
    const Expected<std::filesystem::path> file = historyFile(playerFolder);
    if (!file) return file.failure();
    HistoryCollector collector;
    const FetchStatus read = *file == kResultsPath ? readResultsHistory(*file, period, collector)
                                                   : readScoreDataLogHistory(*file, period, collector);
    if (read) {
        logLine(LogTag::Error, "Fetching history db failed.");
        return historyFileFailure(read, *file);
    }
    PlayHistory history = collector.take();
    if (history.plays.empty()) {
        logLine(LogTag::Warn, "History is empty.");
        return history;
    }
    if (const FetchStatus status = lookUpHistorySongs(songDbPath, history.charts, known, history.songs)) {
        logLine(LogTag::Error, "Resolving history song info failed.");
        return Failure{status,
                       "全件タイムラインの曲情報(songdata.db)の取得に失敗したため、全件タイムラインは生成されません。"};
    }
    return history;
}

FetchStatus lookUpHistorySongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& charts,
                               KnownCharts& known, std::vector<SongInfo>& songs) {
    SqliteConnection db;
    if (openBeatorajaDatabase(songDbPath, db) != SQLITE_OK) {
        logLine(LogTag::Error, "Database open error in songdata path: ", sqliteErrorMessage(db.get()));
        return fetchFailure();
    }
    // A query that cannot run leaves the plays without songs, which only leaves the view out.
    findSongs(songDbPath, db.get(), charts, known, songs);
    return fetchSuccess();
}
