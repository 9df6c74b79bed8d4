#include "sources/bmz/player_activity.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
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

std::int32_t clampedPlayCount(std::int64_t count) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

CalendarDays readBmzCalendarDays(const std::filesystem::path& scoreDb) {
    const auto unreadable = [] {
        return std::runtime_error("unable to read BMZ score.db: " + fetchFailure().message());
    };
    SqliteConnection db;
    if (!openDatabase(db, scoreDb) || !checkBmzSchema(db.get())) throw unreadable();
    SqliteStatement statement;
    if (!prepareStatement(db.get(), daysSql(), statement)) throw unreadable();
    CalendarDays days;
    const int result = stepRows(statement.get(), [&] {
        const std::int64_t playedAt = columnInt64(statement.get(), 0);
        if (playedAt <= 0) return;
        const std::optional<std::string> key = localDayKey(playedAt);
        if (key) addToDay(days, *key, std::min(columnInt64(statement.get(), 1), kMaxDayValue));
    });
    if (result != SQLITE_DONE) throw unreadable();
    return days;
}

FetchStatus readBmzPlaycounts(const std::filesystem::path& scoreDb, std::vector<RankingEntry>& ranking) {
    SqliteConnection db;
    if (!openDatabase(db, scoreDb)) return fetchFailure(EIO);
    SqliteStatement statement;
    if (!prepareStatement(db.get(), kRankingSql, statement)) return fetchFailure(EIO);
    sqlite3_bind_int(statement.get(), 1, kRankingLength);
    const int result = stepRows(statement.get(), [&] {
        ranking.push_back(
            {columnText(statement.get(), 0), clampedPlayCount(columnInt64(statement.get(), 1))});
    });
    return result == SQLITE_DONE ? fetchSuccess() : fetchFailure(EIO);
}
