#include "sources/beatoraja/score_log.h"

#include <cstdint>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "base/local_time.h"
#include "base/log.h"
#include "os/utf8_path.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/play_collector.h"

namespace {

constexpr const char* kRowsSince =
    "SELECT sha256, clear, oldclear, minbp, oldminbp, score, oldscore, mode, date FROM scorelog "
    "WHERE date >= ?";
constexpr const char* kRowsBetween =
    "SELECT sha256, clear, oldclear, minbp, oldminbp, score, oldscore, mode, date FROM scorelog "
    "WHERE date >= ? AND date <= ?";
// Leaves out rows of modes 10000 and 10001 that name a single chart; longer course rows of those
// modes, mode 10002 and every chart row pass.
constexpr const char* kCourseFilter =
    " AND NOT (mode = 10000 AND LENGTH(sha256) <= 64) AND NOT (mode = 10001 AND LENGTH(sha256) <= 64)";
constexpr const char* kNewestPlay = "SELECT date FROM scorelog ORDER BY date DESC LIMIT 1;";
// How many rows the log can hold, from its first and last rowid: each is one step down the table.
constexpr const char* kRowidSpan =
    "SELECT (SELECT MAX(rowid) FROM scorelog) - (SELECT MIN(rowid) FROM scorelog) + 1;";
// Beyond this many rows the log grows as it is read.
constexpr std::int64_t kMostRowsReserved = std::int64_t{1} << 24;

// What to read: the bounds bound to the row query and the period's start found on the way.
struct RowWindow {
    const char* query = kRowsSince;
    std::int64_t bounds[2] = {0, 0};
    int boundCount = 1;
    PeriodStart start;
};

FetchStatus failedPrepare(sqlite3* db, int result, ReferenceMode mode) {
    logLine(LogTag::Error, "SQL prepare error (ref=", static_cast<int>(mode), "): ", sqliteErrorMessage(db));
    return orFailure(sqliteStatus(result, db));
}

FetchStatus failedStep(sqlite3* db, int result) {
    logLine(LogTag::Error, "SQL step error: ", sqliteErrorMessage(db));
    return orFailure(sqliteStatus(result, db));
}

// The start of the Midnight period: 0:00 local time of the day of the newest play, or nothing
// when the log holds no dated play. A database that cannot answer (locked past the time-out, not
// a score log) is a failure, so an unreadable log is never shown as a day without plays.
FetchStatus midnightOfNewestPlay(sqlite3* db, std::optional<std::int64_t>& start) {
    SqliteStatement statement;
    const int prepared = prepareSqlite(db, kNewestPlay, statement);
    if (prepared != SQLITE_OK) return failedPrepare(db, prepared, ReferenceMode::Midnight);
    std::int64_t newest = 0;
    const int stepped = sqlite3_step(statement.get());
    if (stepped == SQLITE_ROW) {
        newest = columnInt64(statement.get(), 0);
    } else if (stepped != SQLITE_DONE) {
        return failedStep(db, stepped);
    }
    if (newest != 0) start = localMidnightOf(newest);
    return fetchSuccess();
}

void addRow(sqlite3_stmt* row, UpdateCollector& plays) {
    UpdatePlay play;
    play.clear = columnInt(row, 1);
    play.oldClear = columnInt(row, 2);
    play.bp = columnInt(row, 3);
    play.oldBp = columnInt(row, 4);
    play.score = columnInt(row, 5);
    play.oldScore = columnInt(row, 6);
    play.mode = columnInt(row, 7);
    play.date = columnInt64(row, 8);
    plays.add(columnView(row, 0), play.mode, play);
}

// The number of rows the log can hold; 0 when that cannot be told or is implausibly many.
std::size_t rowsInLog(sqlite3* db) {
    SqliteStatement statement;
    if (prepareSqlite(db, kRowidSpan, statement) != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_ROW)
        return 0;
    const std::int64_t rows = sqlite3_column_int64(statement.get(), 0);
    return rows > 0 && rows <= kMostRowsReserved ? static_cast<std::size_t>(rows) : 0;
}

FetchStatus readRows(sqlite3* db, ReferenceMode mode, const RowWindow& period, UpdateCollector& plays) {
    SqliteStatement statement;
    const std::string sql = std::string(period.query) + kCourseFilter;
    const int prepared = prepareSqlite(db, sql, statement);
    if (prepared != SQLITE_OK) return failedPrepare(db, prepared, mode);
    for (int index = 0; index < period.boundCount; ++index) {
        sqlite3_bind_int64(statement.get(), index + 1, period.bounds[index]);
    }
    plays.reserve(rowsInLog(db));
    const int ended = stepRows(statement.get(), [&] { addRow(statement.get(), plays); });
    if (ended != SQLITE_DONE) return failedStep(db, ended);
    return fetchSuccess();
}

}  // namespace

FetchStatus readScoreLog(const std::filesystem::path& scoreLogPath, const Period& reported, UpdateLog& log,
                         PeriodStart& found) {
    logLine(LogTag::Info, "Start fetching data from scorelog.db");
    logLine(LogTag::Info, "scorelog_path: ", os::utf8FromPath(scoreLogPath));
    const ReferenceMode mode = reported.mode;
    if (mode != ReferenceMode::Midnight && mode != ReferenceMode::LastLaunch &&
        mode != ReferenceMode::Range) {
        return fetchSuccess();
    }

    SqliteConnection db;
    if (openBeatorajaDatabase(scoreLogPath, db) != SQLITE_OK) {
        logLine(LogTag::Error, "Database open error in scorelog_path: ", sqliteErrorMessage(db.get()));
        return fetchFailure();
    }

    RowWindow period;
    if (mode == ReferenceMode::Midnight) {
        std::optional<std::int64_t> start;
        const FetchStatus status = midnightOfNewestPlay(db.get(), start);
        if (status || !start) return status;
        period.bounds[0] = *start;
        period.start = *start;
    } else if (mode == ReferenceMode::LastLaunch) {
        period.bounds[0] = reported.start;
    } else {
        period.query = kRowsBetween;
        period.bounds[0] = reported.rangeStart;
        period.bounds[1] = reported.rangeEnd;
        period.boundCount = 2;
        period.start = reported.rangeStart;
    }

    UpdateCollector plays;
    const FetchStatus status = readRows(db.get(), mode, period, plays);
    log = plays.take();
    if (!status) found = period.start;
    return status;
}
