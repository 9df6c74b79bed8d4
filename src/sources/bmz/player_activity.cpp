/*
 * Reads score.db for two activity views: notes summed per local day from individual plays, and a
 * chart ranking from stored play counts. Each reader opens its own connection, prepares one query
 * and collects rows through a callback. A failure partway through the rows discards what was
 * gathered and returns the same error as a failed open.
 */
#include "sources/bmz/player_activity.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "sources/bmz/database.h"
#include "sources/day_counts.h"

namespace {

// Each row's count is capped as the ranking caps a chart's sum, so that no sum of a chart's few
// rows can overflow and make SQLite refuse the whole ranking.
constexpr const char* kRankingSql =
    "SELECT chart_sha256, SUM(MIN(MAX(play_count, 0), 2147483647)) AS pc FROM score_best GROUP BY chart_sha256 "
    "ORDER BY pc DESC LIMIT ?1;";

std::string daysSql() {
    return std::string("SELECT played_at, ") + judgeSumExpression + " FROM score_history WHERE " +
           localPlayCondition + ";";
}

// Takes 64 bits because two capped rows already exceed 32: 2147483647 twice sums to 4294967294,
// which becomes 2147483647 here.
std::int32_t clampedPlayCount(std::int64_t count) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

// score.db could not be read; what went wrong is in the log.
Failure unreadable() {
    const FetchStatus status = fetchFailure(EIO);
    return {status, "unable to read BMZ score.db: " + status.message()};
}

}  // namespace

Expected<CalendarDays> readBmzCalendarDays(const std::filesystem::path& scoreDb) {
    SqliteConnection db;
    if (!openDatabase(db, scoreDb) || !checkBmzSchema(db.get())) return unreadable();
    SqliteStatement statement;
    if (!prepareStatement(db.get(), daysSql(), statement)) return unreadable();
    CalendarDays days;
    const int result = stepRows(statement.get(), [&] {
        const std::int64_t playedAt = columnInt64(statement.get(), 0);
        // Returns from this row's callback only: a play without a positive time is left out and
        // reading goes on.
        if (playedAt <= 0) return;
        const std::optional<std::string> key = localDayKey(playedAt);
        // One play's notes are cut to kMaxDayValue before they join the day's sum.
        if (key) addToDay(days, *key, std::min(columnInt64(statement.get(), 1), kMaxDayValue));
    });
    if (result != SQLITE_DONE) return unreadable();
    return days;
}

Expected<std::vector<RankingEntry>> readBmzPlaycounts(const std::filesystem::path& scoreDb) {
    SqliteConnection db;
    if (!openDatabase(db, scoreDb)) return unreadable();
    SqliteStatement statement;
    if (!prepareStatement(db.get(), kRankingSql, statement)) return unreadable();
    sqlite3_bind_int(statement.get(), 1, kRankingLength);
    std::vector<RankingEntry> ranking;
    const int result = stepRows(statement.get(), [&] {
        // Appending keeps the query's order, which ranks by the sum before it is clamped.
        ranking.push_back(
            {columnText(statement.get(), 0), clampedPlayCount(columnInt64(statement.get(), 1))});
    });
    if (result != SQLITE_DONE) return unreadable();
    return ranking;
}
