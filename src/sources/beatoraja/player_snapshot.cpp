/*
 * Works out a player's total and period notes and playtime from the cumulative rows of score.db,
 * and keeps a snapshot database that marks the last launch. For a reading, the period's mode picks
 * two rows, each row is reduced to a PlayerState, and the difference of the two is the period.
 * Saving copies the newest player row into the snapshot database under the current time, where a
 * later last-launch reading finds it as its start. Totals must therefore be read before the new
 * snapshot is saved. Failures in both paths reach the user as warnings, not through a return
 * value.
 */
#include "sources/beatoraja/player_snapshot.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sqlite3.h>

#include "base/log.h"
#include "base/saturating.h"
#include "base/warnings.h"
#include "model/fetch_status.h"
#include "os/utf8_path.h"
#include "sources/beatoraja/beatoraja_database.h"

namespace {

// Serves both databases. In beatoraja's table the date is the INTEGER PRIMARY KEY and thus the
// ROWID itself; the snapshot table is created without a key, so there the ROWID follows the order
// of insertion.
constexpr const char* kNewestRow = "SELECT * FROM player ORDER BY ROWID DESC LIMIT 1;";
constexpr const char* kNewestDate = "SELECT date FROM player ORDER BY ROWID DESC LIMIT 1;";
constexpr const char* kNewestTwoRows = "SELECT * FROM player ORDER BY ROWID DESC LIMIT 2;";
constexpr const char* kLastRowBefore = "SELECT * FROM player WHERE date < ? ORDER BY date DESC LIMIT 1";
constexpr const char* kLastRowUpTo = "SELECT * FROM player WHERE date <= ? ORDER BY date DESC LIMIT 1";

constexpr const char* kSnapshotSaveFailed =
    "前回スナップショット(score.db)"
    "の保存に失敗しました。次回の「前回からの差分」が正しく表示されない可能性があります。\n"
    "  詳細は ravelmark.log を確認してください。";
constexpr const char* kSnapshotWriteFailed =
    "前回スナップショット(score.db)"
    "の書き込みに失敗しました。次回の「前回からの差分」が正しく表示されない可能性があります。";

constexpr const char* kSnapshotSourceUnreadable =
    "プレイヤーの score.db を読み込めなかったため、前回スナップショットを保存できませんでした。次回の"
    "「前回からの差分」が正しく表示されない可能性があります。";

constexpr const char* kSnapshotReadFailed =
    "前回スナップショット(score.db)"
    "を読み込めなかったため、「前回からの差分」はこれまでの全記録になっています。\n"
    "  詳細は ravelmark.log を確認してください。";

// beatoraja's player columns 3 to 11 (epg to epr): the judgements that count as notes hit.
constexpr int kFirstNoteColumn = 3;
// Inclusive, so 3 to 11 are nine columns; lpr at index 12 and the misses after it stay out of the
// sum.
constexpr int kLastNoteColumn = 11;

// What one player row says, under the same rules for beatoraja's table and our snapshots.
struct PlayerState {
    // The counters are cumulative: this is the sum over everything played up to the row, not one
    // day's notes.
    std::int64_t notes = 0;
    std::int32_t playtime = 0;
    // Empty when there was no row or its date is NULL, which lets the callers leave the period's
    // start unset instead of reporting 0.
    std::optional<std::int64_t> date;
};

// Only `text` is folded, so `expected` must be given in lower case. The lengths have to agree too:
// "PlayTime" matches "playtime", "playtimes" does not.
bool equalsIgnoringCase(const char* text, std::string_view expected) {
    if (text == nullptr) return false;
    const std::string_view view(text);
    return std::equal(view.begin(), view.end(), expected.begin(), expected.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

PlayerState stateOfRow(sqlite3_stmt* row) {
    PlayerState state;
    // The notes and the date are found by position, the playtime by name. A row with fewer columns
    // contributes what it has, and the rest keeps its zero.
    const int columns = sqlite3_column_count(row);
    // Nine 32-bit values cannot overflow 64 bits.
    for (int index = kFirstNoteColumn; index <= kLastNoteColumn && index < columns; ++index) {
        state.notes += columnInt(row, index);
    }
    for (int index = 0; index < columns; ++index) {
        if (equalsIgnoringCase(sqlite3_column_name(row, index), "playtime")) {
            state.playtime = columnInt(row, index);
            break;
        }
    }
    // SQLite reads a NULL integer as 0, so without this test a missing date would pass for a real
    // one.
    if (columns > 0 && !columnIsNull(row, 0)) state.date = columnInt64(row, 0);
    return state;
}

// Reads the states of player rows from one database and keeps the first failure, so that the
// statistics can tell a database that could not be read from one without rows.
class StateReader {
public:
    // The connection is only borrowed and must outlive the reader.
    explicit StateReader(sqlite3* db) : m_db(db) {}

    // After a failure this returns the rows read up to then, which look like a normal result;
    // callers have to ask failed() before they trust the numbers. `bound` fills the single "?" of
    // the statements that have one.
    std::vector<PlayerState> states(const char* sql, std::optional<std::int64_t> bound = {}) {
        std::vector<PlayerState> states;
        SqliteStatement statement;
        int result = prepareSqlite(m_db, sql, statement);
        if (result == SQLITE_OK && statement) {
            // SQLite numbers parameters from 1. A "?" left unbound counts as NULL, and a
            // comparison with NULL matches no row.
            if (bound) sqlite3_bind_int64(statement.get(), 1, *bound);
            result = stepRows(statement.get(), [&] { states.push_back(stateOfRow(statement.get())); });
        }
        if (result != SQLITE_DONE && result != SQLITE_OK && m_failure == SQLITE_OK) {
            m_failure = result;
            // The text is fetched right away, because later calls on the same connection can
            // replace SQLite's error message.
            m_reason = sqliteFailureReason(result, m_db);
        }
        return states;
    }

    PlayerState first(const char* sql, std::optional<std::int64_t> bound = {}) {
        const std::vector<PlayerState> found = states(sql, bound);
        // No matching row gives zeros without a date, so a difference taken from it covers
        // everything played so far.
        return found.empty() ? PlayerState{} : found.front();
    }

    bool failed() const { return m_failure != SQLITE_OK; }
    const std::string& reason() const { return m_reason; }

private:
    sqlite3* m_db;
    int m_failure = SQLITE_OK;
    std::string m_reason;
};

// Differences are taken in 64 bits: corrupt rows may hold any 32-bit values.
PlayerTotals totalsBetween(const PlayerState& before, const PlayerState& end) {
    PlayerTotals totals;
    totals.totalNotes = saturateToInt32(end.notes);
    totals.totalPlaytime = end.playtime;
    // Counters that went down, as after a replaced score.db, give 0 and not a negative period:
    // 5000 notes before and 1200 now show a total of 1200 and a period of 0, while 1000 before and
    // 1500 now show 500.
    totals.periodNotes = saturateToInt32(std::max<std::int64_t>(end.notes - before.notes, 0));
    totals.periodPlaytime =
        saturateToInt32(std::max<std::int64_t>(std::int64_t{end.playtime} - before.playtime, 0));
    return totals;
}

// The newest snapshot in the working folder; zeros when there is none yet. Opened for writing
// although only read: after a crash during a snapshot, SQLite can then roll the interrupted
// write back instead of refusing the database. A snapshot database that exists but cannot be
// read is told, since the period then silently becomes the whole history.
PlayerState newestSnapshot(const DataFile& snapshotFile) {
    const std::filesystem::path path = dataFilePath(snapshotFile);
    std::error_code error;
    // Only a clear answer that the file is absent ends silently. If the test itself fails, the
    // code goes on to open the file, so that the trouble ends in the log and the warning below.
    if (!std::filesystem::exists(path, error) && !error) return {};
    SqliteConnection snapshots;
    int result = openSqlite(path, OpenMode::ReadWrite, snapshots);
    SqliteStatement statement;
    if (result == SQLITE_OK) result = prepareSqlite(snapshots.get(), kNewestRow, statement);
    if (result == SQLITE_OK && statement) {
        std::vector<PlayerState> states;
        result = stepRows(statement.get(), [&] { states.push_back(stateOfRow(statement.get())); });
        // A table without rows is no failure: it counts as no snapshot yet and gives zeros without
        // a warning.
        if (result == SQLITE_DONE) return states.empty() ? PlayerState{} : states.front();
    }
    logLine(LogTag::Error, "Failed to read the newest snapshot: ", sqliteErrorMessage(snapshots.get()));
    addWarning(kSnapshotReadFailed);
    return {};
}

// The period starts at the statistics row before the newest one.
PlayerTotals totalsSinceMidnight(StateReader& reader, PeriodStart& found) {
    // The newest row comes first: states[0] ends the period and states[1] starts it.
    const std::vector<PlayerState> states = reader.states(kNewestTwoRows);
    if (states.empty()) return {};
    // With a single row this stays zero, so the whole row counts as the period and `found` keeps
    // the caller's value.
    PlayerState earlier;
    if (states.size() > 1) {
        earlier = states[1];
        if (earlier.date) found = *earlier.date;
    }
    return totalsBetween(earlier, states.front());
}

// The period starts at the newest snapshot.
PlayerTotals totalsSinceLastLaunch(StateReader& reader, const DataFile& snapshotFile, PeriodStart& found) {
    // Only score.db is read through the reader. A snapshot that cannot be read therefore does not
    // set failed(), and the totals are still shown, with the period counted from zero.
    const PlayerState newest = reader.first(kNewestRow);
    const PlayerState snapshot = newestSnapshot(snapshotFile);
    if (snapshot.date) found = *snapshot.date;
    return totalsBetween(snapshot, newest);
}

// The start is compared with "<" and the end with "<=", so a row dated exactly at the start
// belongs to the period. With rows dated 100, 200 and 300 and a range from 200 to 300, the
// difference runs from row 100 to row 300. `found` is not set, as the caller already knows the
// start.
PlayerTotals totalsOverRange(StateReader& reader, const Period& period) {
    const PlayerState before = reader.first(kLastRowBefore, period.rangeStart);
    const PlayerState end = reader.first(kLastRowUpTo, period.rangeEnd);
    return totalsBetween(before, end);
}

PlayerTotals totalsOf(StateReader& reader, const Period& period, const DataFile& snapshotFile, PeriodStart& found) {
    switch (period.mode) {
        case ReferenceMode::Midnight:
            return totalsSinceMidnight(reader, found);
        case ReferenceMode::LastLaunch:
            return totalsSinceLastLaunch(reader, snapshotFile, found);
        case ReferenceMode::Range:
            return totalsOverRange(reader, period);
    }
    // Reached only when the mode holds none of the three values handled above.
    return {};
}

// Inside a quoted SQL identifier a quote is written twice: a"b becomes "a""b". Without that, a
// column name containing one would end the identifier early.
std::string quoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Only name and declared type are carried over. Keys and other constraints are not, so the
// snapshot table accepts several rows with the same date.
struct Column {
    std::string name;
    std::string type;
};

// The snapshot's own failure: SQLite's line through sqliteStatus, then the warning.
void snapshotFailed(int result, sqlite3* db) {
    sqliteStatus(result, db);
    addWarning(kSnapshotSaveFailed);
}

// The player's score.db, which the snapshot copies, could not be read: that is what the player
// has to look at, not the working folder's snapshot database.
void sourceUnreadable(int result, sqlite3* db) {
    sqliteStatus(result, db);
    addWarning(std::string(kSnapshotSourceUnreadable) + "\n  (" + sqliteFailureReason(result, db) + ")");
}

bool readColumns(sqlite3* source, std::vector<Column>& columns) {
    SqliteStatement statement;
    const int prepared = prepareSqlite(source, "PRAGMA table_info(player);", statement);
    if (prepared != SQLITE_OK) {
        sourceUnreadable(prepared, source);
        return false;
    }
    const int ended = stepRows(statement.get(), [&] {
        columns.push_back({columnText(statement.get(), 1), columnText(statement.get(), 2)});
    });
    if (ended != SQLITE_DONE) {
        sourceUnreadable(ended, source);
        return false;
    }
    return true;
}

// The declared types come from a schema SQLite itself parsed, so each one is a complete type
// token sequence; as one prepared statement nothing after its end can ever run.
bool createSnapshotTable(sqlite3* snapshots, const std::vector<Column>& columns) {
    std::string sql = "CREATE TABLE IF NOT EXISTS player (";
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (index > 0) sql += ", ";
        sql += quoteIdentifier(columns[index].name) + " " + columns[index].type;
    }
    sql += ");";
    SqliteStatement statement;
    int result = prepareSqlite(snapshots, sql, statement);
    // CREATE TABLE returns no rows, so one step finishes it; with IF NOT EXISTS it also ends in
    // SQLITE_DONE when the table is already there, which is then left as it is.
    if (result == SQLITE_OK) result = sqlite3_step(statement.get());
    if (result == SQLITE_DONE) return true;
    logLine(LogTag::Info, "Failed to create table: ", sqliteErrorMessage(snapshots));
    snapshotFailed(result, snapshots);
    return false;
}

// For a row with the columns date and playcount this builds INSERT INTO player ("date",
// "playcount") VALUES (?, ?); naming the columns makes the insert independent of their order in
// the snapshot table. bindRowValues relies on there being one parameter per column, in the row's
// order.
std::string insertStatementFor(sqlite3_stmt* row) {
    const int columns = sqlite3_column_count(row);
    std::string names;
    std::string parameters;
    for (int index = 0; index < columns; ++index) {
        if (index > 0) {
            names += ", ";
            parameters += ", ";
        }
        const char* name = sqlite3_column_name(row, index);
        names += quoteIdentifier(name != nullptr ? name : "");
        parameters += "?";
    }
    return "INSERT INTO player (" + names + ") VALUES (" + parameters + ");";
}

void bindRowValues(sqlite3_stmt* insert, sqlite3_stmt* row, std::int64_t now) {
    const int columns = sqlite3_column_count(row);
    for (int index = 0; index < columns; ++index) {
        const char* name = sqlite3_column_name(row, index);
        if (name != nullptr && std::string_view(name) == "date") {
            // The row's own date is replaced by the time of saving, which totalsSinceLastLaunch
            // later reports as the start of the period. Parameters count from 1 and columns from
            // 0, hence the + 1.
            sqlite3_bind_int64(insert, index + 1, now);
        } else if (columnIsNull(row, index)) {
            sqlite3_bind_null(insert, index + 1);
        } else {
            // Values of any type travel as text; the INTEGER affinity of the copied column types
            // turns "123" back into a number when it is stored. SQLITE_TRANSIENT makes SQLite take
            // its own copy, since `value` is gone before the insert is stepped.
            const std::string value = columnText(row, index);
            sqlite3_bind_text(insert, index + 1, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
    }
}

void insertSnapshotRow(sqlite3* snapshots, sqlite3_stmt* row) {
    const std::string sql = insertStatementFor(row);
    SqliteStatement insert;
    int result = prepareSqlite(snapshots, sql, insert);
    if (result == SQLITE_OK) {
        bindRowValues(insert.get(), row, static_cast<std::int64_t>(std::time(nullptr)));
        result = sqlite3_step(insert.get());
    }
    if (result == SQLITE_DONE) return;
    logLine(LogTag::Error, "Error executing INSERT SQL: ", sqliteErrorMessage(snapshots));
    addWarning(kSnapshotWriteFailed);
    logLine(LogTag::Debug, "Faulty SQL was: ", sql);
    snapshotFailed(result, snapshots);
}

void copyNewestRow(sqlite3* source, sqlite3* snapshots) {
    SqliteStatement newest;
    const int prepared = prepareSqlite(source, kNewestRow, newest);
    if (prepared != SQLITE_OK) {
        sourceUnreadable(prepared, source);
        return;
    }
    const int stepped = sqlite3_step(newest.get());
    // A player table without rows leaves nothing to copy, which is not a failure.
    if (stepped == SQLITE_DONE) return;
    if (stepped != SQLITE_ROW) {
        sourceUnreadable(stepped, source);
        return;
    }
    // The statement must still stand on its row here, because the insert reads names and values
    // straight from it; another step or a reset before this call would invalidate them.
    insertSnapshotRow(snapshots, newest.get());
}

}  // namespace

void saveBeatorajaSnapshot(const std::filesystem::path& playerFolder, const DataFile& snapshotFile) {
    const std::filesystem::path sourcePath = playerFolder / "score.db";
    logLine(LogTag::Info, "Trying to open original score.db (path -> ", os::utf8FromPath(sourcePath), ")");
    SqliteConnection source;
    // The source is opened first, so a score.db that cannot be opened leaves the snapshot database
    // untouched and not even created.
    const int openedSource = openBeatorajaDatabase(sourcePath, source);
    if (openedSource != SQLITE_OK) {
        sourceUnreadable(openedSource, source.get());
        return;
    }
    logLine(LogTag::Info, "Done");
    logLine(LogTag::Info, "Trying to open copied score.db");
    SqliteConnection snapshots;
    const int openedSnapshots = openSqlite(dataFilePath(snapshotFile), OpenMode::ReadWriteCreate, snapshots);
    if (openedSnapshots != SQLITE_OK) {
        snapshotFailed(openedSnapshots, snapshots.get());
        return;
    }
    // This connection did not come through openBeatorajaDatabase, so its busy time-out is set
    // here.
    sqlite3_busy_timeout(snapshots.get(), kBusyTimeoutMs);
    logLine(LogTag::Info, "Done");

    std::vector<Column> columns;
    // Each step reports its own failure, so stopping is all that is left to do. The last one
    // appends a row and deletes none; readers take the newest.
    if (!readColumns(source.get(), columns)) return;
    if (!createSnapshotTable(snapshots.get(), columns)) return;
    copyNewestRow(source.get(), snapshots.get());
}

PlayerTotals readPlayerTotals(const std::filesystem::path& scoreDbPath, const DataFile& snapshotFile, const Period& period,
                              PeriodStart& found) {
    logLine(LogTag::Info, "Start note count calculation");
    SqliteConnection db;
    if (openBeatorajaDatabase(scoreDbPath, db) != SQLITE_OK) {
        logLine(LogTag::Error, "Database connection error (", os::utf8FromPath(scoreDbPath),
                "): ", sqliteErrorMessage(db.get()));
        addWarning("score.db を開けなかったため、プレイ数・ノーツ数の統計は表示できません。\n  " +
                   os::utf8FromPath(scoreDbPath));
        return {};
    }
    StateReader reader(db.get());
    const PlayerTotals totals = totalsOf(reader, period, snapshotFile, found);
    // The totals are dropped even if only one of several reads failed, since a missing start row
    // would otherwise make the period look like the whole history.
    if (!reader.failed()) return totals;
    logLine(LogTag::Error, "Cannot read the statistics of ", os::utf8FromPath(scoreDbPath), ": ",
            reader.reason());
    addWarning("score.db を読み込めなかったため、プレイ数・ノーツ数の統計は表示できません。\n  " +
               os::utf8FromPath(scoreDbPath) + "\n  (" + reader.reason() + ")");
    return {};
}

// Gives no value for a database that cannot be opened or read, an empty table and a NULL date
// alike, and unlike readPlayerTotals adds no warning.
std::optional<std::int64_t> newestPlayerDate(const std::filesystem::path& playerFolder) {
    SqliteConnection db;
    if (openSqlite(playerFolder / "score.db", OpenMode::ReadOnly, db) != SQLITE_OK) return std::nullopt;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kNewestDate, statement) != SQLITE_OK || !statement) return std::nullopt;
    if (sqlite3_step(statement.get()) != SQLITE_ROW || columnIsNull(statement.get(), 0)) return std::nullopt;
    return columnInt64(statement.get(), 0);
}
