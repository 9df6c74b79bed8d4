#include "sources/beatoraja/results_history.h"

#include <optional>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "base/log.h"
#include "base/saturating.h"
#include "base/warnings.h"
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
                HistoryPlay{0, columnInt(row, 1), saturateToInt32(bp), columnInt(row, 2), columnInt(row, 10)});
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

// results.db, written by other tools, when the working folder has one; else the play log
// beatoraja keeps itself in the player folder. nullopt (reported) when there is neither.
std::optional<std::filesystem::path> historyFile(const std::filesystem::path& playerFolder) {
    if (existsOrThrow(kResultsPath)) return kResultsPath;
    const std::filesystem::path playLog = playerFolder / "scoredatalog.db";
    if (!playerFolder.empty() && existsOrThrow(playLog)) {
        logLine(LogTag::Info, "results.db not found; reading the play history from scoredatalog.db");
        return playLog;
    }
    logLine(LogTag::Error, "results.db not found.");
    addWarning("全件タイムライン用の results.db が見つからないため、全件タイムラインは生成されません。\n  " +
               os::utf8FromPath(absolutePathOf(kResultsPath)));
    return std::nullopt;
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

std::optional<PlayHistory> readBeatorajaHistory(const std::filesystem::path& playerFolder,
                                                const std::filesystem::path& songDbPath, const Period& period,
                                                KnownCharts& known) {
    const std::optional<std::filesystem::path> file = historyFile(playerFolder);
    if (!file) return std::nullopt;
    HistoryCollector collector;
    const FetchStatus read = *file == kResultsPath ? readResultsHistory(*file, period, collector)
                                                   : readScoreDataLogHistory(*file, period, collector);
    if (read) {
        logLine(LogTag::Error, "Fetching history db failed.");
        addWarning(os::utf8FromPath(file->filename()) +
                   " の読み込みに失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    PlayHistory history = collector.take();
    if (history.plays.empty()) {
        logLine(LogTag::Warn, "History is empty.");
        return std::nullopt;
    }
    if (lookUpHistorySongs(songDbPath, history.charts, known, history.songs)) {
        logLine(LogTag::Error, "Resolving history song info failed.");
        addWarning(
            "全件タイムラインの曲情報(songdata.db)の取得に失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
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
