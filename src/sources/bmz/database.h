#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/period.h"
#include "sources/row_range_pass.h"
#include "sources/sqlite_handle.h"

// What every reader of BMZ's databases (score.db, library.db) shares. BMZ's files are only ever
// read: nothing here creates or writes one, and no connection outlives the operation that
// opened it.

// The period a BMZ query covers, in seconds since the Unix epoch.
struct TimeWindow {
    std::int64_t start = 0;  // bound as parameter 1
    std::int64_t end = 0;    // inclusive; bound as parameter 2, meaningful only with hasEnd
    bool hasEnd = false;
};

// Notes hit: all ten judgement counters, early and late, poor included (score_history, player_stats).
inline constexpr const char* judgeSumExpression =
    "(fast_pgreat + slow_pgreat + fast_great + slow_great + fast_good + slow_good + fast_bad + slow_bad "
    "+ fast_poor + slow_poor)";
// A score_history row played locally and not by autoplay.
inline constexpr const char* localPlayCondition = "source_kind = 'Local' AND autoplay = 0";

// Opens an existing BMZ database read-only with the busy time-out into `connection`, closing
// whatever it held first. False (and an empty handle) when nothing exists at `path` or SQLite
// cannot open it; both cases are logged.
bool openDatabase(SqliteConnection& connection, const std::filesystem::path& path);

// An SQL expression giving the ClearLamp number of BMZ's clear-type name in `column` (a plain or
// qualified column name); unknown names, other letter cases and NULL give 0.
std::string clearTypeExpression(std::string_view column);

// "column >= ?1", with " AND column <= ?2" when the window has an end.
std::string windowCondition(std::string_view column, bool hasEnd);

// Logs a statement that failed to prepare, with SQLite's message for `db`.
void logPrepareError(sqlite3* db, std::string_view sql);

// Prepares `sql` into `statement`, logging a failure with logPrepareError. True when
// `statement` then holds a statement.
bool prepareStatement(sqlite3* db, std::string_view sql, SqliteStatement& statement);

// True when an open score.db has every table and column the BMZ queries use; the first missing
// one is logged as a prepare error.
bool checkBmzSchema(sqlite3* db);

// The latest local chart play or non-replay course play in score.db, seconds since the epoch;
// 0 when there is none.
std::int64_t latestLocalPlayTime(sqlite3* db);

// Fills `window` for the period's reference mode and tells the period's start where the mode
// derives it. False, with nothing set, when the mode starts at the last local play and score.db
// has none, or when the mode names no period.
bool referenceWindow(sqlite3* db, const Period& period, TimeWindow& window, PeriodStart& found);

// How the plays of a window are read. A window over most of the history is read in the file's
// order (and sorted by the program where order matters, stably, so that plays of the same second
// keep the order the played_at index gives them): walking that index fetches each row at random,
// and on a large history SQLite then reads the same pages over and over. A short window keeps the
// index.
enum class PlayOrder { ByIndex, InFileOrder };

// Only a Range window is told apart: its ends are known, and the history's first and last play
// are two look-ups in the played_at index. Without that index they would be two passes over the
// table, which the window's own pass then costs no more than the index would.
PlayOrder playOrderFor(sqlite3* db, const TimeWindow& window);

// "score_history", read in `order`.
std::string playTable(PlayOrder order);

// The window's own chart plays (no autoplay, no others' replays) with `columns` and the further
// `condition` (" AND ...", or ""), read in `order`: by played_at through its index, or as the file
// lies.
RowPass windowPlays(const std::string& columns, const std::string& condition, const TimeWindow& window,
                    PlayOrder order);

// The ranges a pass in `order` is read in: side by side where it reads the file as it lies.
std::vector<RowRange> playRanges(const std::filesystem::path& scoreDb, PlayOrder order);

// The window of a period whose start is already known: the range in Range mode, else from the start on.
TimeWindow periodWindow(const Period& period);
