#include "sources/beatoraja/player_activity.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "base/log.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/day_counts.h"

namespace {

constexpr const char* kPlayerRowsSql = "SELECT * FROM player ORDER BY date ASC";
constexpr const char* kRankingSql = "SELECT sha256, playcount FROM score ORDER BY playcount DESC LIMIT 50;";
// beatoraja's player columns 3 to 11 (epg to epr): the judgements that count as notes hit.
constexpr int kFirstNoteColumn = 3;
constexpr int kNoteColumnCount = 9;

// beatoraja's counters only grow while one player file lives; what a row adds is how far each
// counter grew since the previous dated row. The first dated row holds everything played before
// it. A counter that went down (a reset file) adds nothing and restarts from its new value.
class CounterIncreases {
public:
    std::int64_t addRow(sqlite3_stmt* row) {
        const int columns = sqlite3_column_count(row);
        std::int64_t sum = 0;
        for (int offset = 0; offset < kNoteColumnCount && kFirstNoteColumn + offset < columns; ++offset) {
            const std::int64_t value = columnInt64(row, kFirstNoteColumn + offset);
            const std::int64_t previous = m_seenRow ? m_previous[offset] : 0;
            if (value > previous) {
                // Unsigned, so that the distance between any two 64-bit values is exact.
                const std::uint64_t increase =
                    static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(previous);
                sum += static_cast<std::int64_t>(std::min<std::uint64_t>(increase, kMaxDayValue));
            }
            m_previous[offset] = value;
        }
        m_seenRow = true;
        return sum;
    }

private:
    std::array<std::int64_t, kNoteColumnCount> m_previous{};
    bool m_seenRow = false;
};

// The calendar's rows could not be read: `step` says where, SQLite's message why.
Failure calendarFailure(const char* step, sqlite3* db) {
    return {fetchFailure(EIO), step + sqliteErrorMessage(db)};
}

// The ranking could not be read: logged, `step` saying where and SQLite's message why.
Failure loggedRankingFailure(const char* step, sqlite3* db) {
    Failure failure{fetchFailure(EIO), step + sqliteErrorMessage(db)};
    logLine(LogTag::Error, failure.detail);
    return failure;
}

}  // namespace

Expected<CalendarDays> readBeatorajaCalendarDays(const std::filesystem::path& scoreDb) {
    SqliteConnection db;
    if (openBeatorajaDatabase(scoreDb, db) != SQLITE_OK) return calendarFailure("unable to open: ", db.get());
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kPlayerRowsSql, statement) != SQLITE_OK || !statement) {
        return calendarFailure("SQL preparation failed: ", db.get());
    }
    CalendarDays days;
    CounterIncreases increases;
    const int result = stepRows(statement.get(), [&] {
        const std::int64_t date = columnInt64(statement.get(), 0);
        if (date <= 0) return;
        const std::optional<std::string> key = localDayKey(date);
        const std::int64_t notes = increases.addRow(statement.get());
        if (key) addToDay(days, *key, notes);
    });
    if (result != SQLITE_DONE) return calendarFailure("reading failed: ", db.get());
    return days;
}

Expected<std::vector<RankingEntry>> readBeatorajaPlaycounts(const std::filesystem::path& scoreDb) {
    SqliteConnection db;
    if (openBeatorajaDatabase(scoreDb, db) != SQLITE_OK) {
        return loggedRankingFailure("Failed to open score.db: ", db.get());
    }
    std::vector<RankingEntry> ranking;
    SqliteStatement statement;
    int result = prepareSqlite(db.get(), kRankingSql, statement);
    if (result == SQLITE_OK && statement) {
        result = stepRows(statement.get(), [&] {
            ranking.push_back({columnText(statement.get(), 0), columnInt(statement.get(), 1)});
        });
    }
    if (result == SQLITE_DONE) return ranking;
    return loggedRankingFailure("Failed to read score.db: ", db.get());
}
