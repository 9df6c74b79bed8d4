/*
 * Opens BMZ's SQLite files read-only and builds the pieces of SQL that its readers combine: lamp
 * numbers, time conditions and whole passes over the chart history. A period becomes a TimeWindow
 * through referenceWindow, or through periodWindow once its start is known. playOrderFor picks a
 * reading order from that window, and windowPlays and playRanges need to be given the same order,
 * because it settles the table text, the sorting and the split together. The window's times travel
 * as bound parameters 1 and 2, so condition text and value list must agree on whether there is an
 * end.
 */
#include "sources/bmz/database.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include <sqlite3.h>

#include "base/file_checks.h"
#include "base/local_time.h"
#include "base/log.h"
#include "os/utf8_path.h"

namespace {

// Every column the BMZ readers select, one statement per table; preparing them proves the
// schema without reading a row.
constexpr const char* kSchemaProbes[] = {
    "SELECT chart_sha256, double_option, played_at, clear_type, ex_score, bp, autoplay, source_kind, "
    "old_clear_type, old_ex_score, old_bp, fast_pgreat, slow_pgreat, fast_great, slow_great, fast_good, "
    "slow_good, fast_bad, slow_bad, fast_poor, slow_poor FROM score_history LIMIT 0;",
    "SELECT course_hash, title, ex_score, max_ex_score, clear_type, bp, played_at, ln_policy, rule_mode, "
    "replay_only FROM course_scores LIMIT 0;",
    "SELECT playtime_seconds FROM player_stats LIMIT 0;",
};

// The first column of the first row of `sql`, when it prepares and gives a non-NULL value.
std::optional<std::int64_t> queryInt64(sqlite3* db, const char* sql) {
    SqliteStatement statement;
    // MAX over no matching rows still gives one row, holding NULL, so the NULL test is what tells
    // "no plays" from a time of 0.
    if (!prepareStatement(db, sql, statement) || sqlite3_step(statement.get()) != SQLITE_ROW ||
        columnIsNull(statement.get(), 0)) {
        return std::nullopt;
    }
    return columnInt64(statement.get(), 0);
}

}  // namespace

bool openDatabase(SqliteConnection& connection, const std::filesystem::path& path) {
    connection.reset();
    if (!pathExists(path)) {
        logLine(LogTag::Error, "DB not found: ", os::utf8FromPath(path));
        return false;
    }
    if (openSqlite(path, OpenMode::ReadOnly, connection) == SQLITE_OK) {
        // While another connection holds a lock, SQLite now keeps retrying for this long before a
        // call gives SQLITE_BUSY.
        sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs);
        return true;
    }
    logLine(LogTag::Error, "Failed to open DB: ", os::utf8FromPath(path));
    // SQLite usually leaves a handle even when opening fails, and its message lives there, so it
    // is read before the reset below.
    if (const std::string message = sqliteErrorMessage(connection.get()); !message.empty()) {
        logLine(LogTag::Detail, "        ", message);
    }
    connection.reset();
    return false;
}

std::string clearTypeExpression(std::string_view column) {
    std::string expression = "(CASE ";
    // `column` is pasted in as SQL, so it has to be a name from the code, not text from data. The
    // numbers rise with the lamp, so MAX and comparisons work on the result; the outer parentheses
    // let it stand inside either.
    expression.append(column).append(
        " WHEN 'Failed' THEN 1 WHEN 'AssistEasy' THEN 2 WHEN 'LightAssistEasy' THEN 3 WHEN 'Easy' THEN 4 "
        "WHEN 'Normal' THEN 5 WHEN 'Hard' THEN 6 WHEN 'ExHard' THEN 7 WHEN 'FullCombo' THEN 8 "
        "WHEN 'Perfect' THEN 9 WHEN 'Max' THEN 10 ELSE 0 END)");
    return expression;
}

std::string windowCondition(std::string_view column, bool hasEnd) {
    std::string condition(column);
    condition.append(" >= ?1");
    if (hasEnd) condition.append(" AND ").append(column).append(" <= ?2");
    return condition;
}

void logPrepareError(sqlite3* db, std::string_view sql) {
    logLine(LogTag::Error, "SQL prepare error: ", sqliteErrorMessage(db));
    logLine(LogTag::Detail, "  SQL: ", sql);
}

bool prepareStatement(sqlite3* db, std::string_view sql, SqliteStatement& statement) {
    if (prepareSqlite(db, sql, statement) != SQLITE_OK) {
        logPrepareError(db, sql);
        return false;
    }
    // Text holding only blanks or a comment prepares with SQLITE_OK but gives no statement; that
    // case returns false without a log line.
    return statement != nullptr;
}

bool checkBmzSchema(sqlite3* db) {
    for (const char* probe : kSchemaProbes) {
        SqliteStatement statement;
        if (!prepareStatement(db, probe, statement)) return false;
    }
    return true;
}

std::int64_t latestLocalPlayTime(sqlite3* db) {
    const std::string chartQuery =
        std::string("SELECT MAX(played_at) FROM score_history WHERE ") + localPlayCondition + ";";
    std::int64_t latest = queryInt64(db, chartQuery.c_str()).value_or(0);
    const auto course = queryInt64(db, "SELECT MAX(played_at) FROM course_scores WHERE replay_only = 0;");
    // The later of the two wins: charts at 100 and courses at 250 give 250. A query without a
    // result leaves the other side's time standing.
    if (course && *course > latest) latest = *course;
    return latest;
}

bool referenceWindow(sqlite3* db, const Period& period, TimeWindow& window, PeriodStart& found) {
    switch (period.mode) {
        case ReferenceMode::Midnight: {
            // The statistics of the run found it already: without the played_at index, the
            // newest play is one more pass over the whole history.
            if (period.foundStart) {
                window = {*period.foundStart, 0, false};
                found = window.start;
                return true;
            }
            const std::int64_t latest = latestLocalPlayTime(db);
            // Leaves before `window` or `found` is touched, which is how callers can rely on them
            // being unchanged after false.
            if (latest <= 0) return false;
            window = {localMidnightOf(latest), 0, false};
            found = window.start;
            return true;
        }
        case ReferenceMode::LastLaunch:
            // `found` stays as it was, because this start came in with the period.
            window = {period.start, 0, false};
            return true;
        case ReferenceMode::Range:
            window = {period.rangeStart, period.rangeEnd, true};
            found = period.rangeStart;
            return true;
    }
    return false;
}

TimeWindow periodWindow(const Period& period) {
    if (period.mode == ReferenceMode::Range) return {period.rangeStart, period.rangeEnd, true};
    // No database is asked here, so in Midnight mode `period.start` must have been filled in
    // beforehand.
    return {period.start, 0, false};
}

PlayOrder playOrderFor(sqlite3* db, const TimeWindow& window) {
    if (!window.hasEnd) return PlayOrder::ByIndex;
    SqliteStatement bounds;
    // Two separate subqueries, because SQLite takes a MIN or MAX straight from the end of an index
    // only when it is the sole aggregate of its SELECT.
    if (prepareSqlite(db, "SELECT (SELECT MIN(played_at) FROM score_history), (SELECT MAX(played_at) FROM score_history);",
                      bounds) != SQLITE_OK ||
        !bounds || sqlite3_step(bounds.get()) != SQLITE_ROW) {
        // Both orders cover the same plays, so a failed look-up just falls back to the index.
        return PlayOrder::ByIndex;
    }
    const std::int64_t first = columnInt64(bounds.get(), 0);
    const std::int64_t last = columnInt64(bounds.get(), 1);
    // In doubles: any two 64-bit times have a difference there, however corrupt they are.
    const double covered = static_cast<double>(std::min(window.end, last)) - static_cast<double>(std::max(window.start, first));
    const double span = static_cast<double>(last) - static_cast<double>(first);
    // File order needs at least half of the history's span. With plays from 1000 to 2000, a window
    // of 1200 to 1800 covers 600 and is read in file order, while 1200 to 1600 covers 400 and
    // keeps the index. A window outside the history gives a negative cover, and a span of 0 also
    // keeps the index.
    return span > 0 && covered * 2 >= span ? PlayOrder::InFileOrder : PlayOrder::ByIndex;
}

std::string playTable(PlayOrder order) {
    // NOT INDEXED stops SQLite from choosing the played_at index for the time condition; seeking
    // by rowid still works.
    return order == PlayOrder::InFileOrder ? "score_history NOT INDEXED" : "score_history";
}

RowPass windowPlays(const std::string& columns, const std::string& condition, const TimeWindow& window,
                    PlayOrder order) {
    // `condition` is appended after an AND chain, so an OR inside it needs its own parentheses. In
    // file order there is no ORDER BY, and a caller that needs time order sorts the rows itself.
    RowPass pass{.columns = columns,
                 .table = playTable(order),
                 .condition = windowCondition("played_at", window.hasEnd) + " AND " + localPlayCondition + condition,
                 .values = {window.start},
                 .orderBy = order == PlayOrder::InFileOrder ? "" : "played_at ASC"};
    // Has to follow the start in `values`, as ?2 appears in the condition only when there is an
    // end.
    if (window.hasEnd) pass.values.push_back(window.end);
    return pass;
}

std::vector<RowRange> playRanges(const std::filesystem::path& scoreDb, PlayOrder order) {
    // Through the index the rows come in time order, which a single range over the whole table
    // keeps.
    return order == PlayOrder::InFileOrder ? splitRowids(scoreDb, "score_history") : std::vector<RowRange>{kWholeTable};
}
