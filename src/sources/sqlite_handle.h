#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// What a connection to a player's file holds besides its handle: the statement budget and, when
// the file could only be read from a private copy, that copy.
struct PlayerFileGuard;

// The one owner of SQLite connections and statements. Declare a statement after its connection
// so it is finalized first.
struct SqliteCloser {
    std::shared_ptr<PlayerFileGuard> guard;  // connections to a player's file only
    void operator()(sqlite3* db) const noexcept;
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

enum class OpenMode {
    ReadOnly,         // the outside player's files: never written, never created
    ReadWrite,        // an existing file of our own
    ReadWriteCreate,  // our own file, created when missing
};

// Opens `path` into `connection`, with the busy time-out, and returns SQLite's result code. The
// handle is kept even when the open fails, so its error message can still be read. Temporary
// tables and indexes (those of GROUP BY and ORDER BY too) of an open connection stay in memory,
// never in files.
// A player's file (ReadOnly) must be a regular file (anything else fails with SQLITE_CANTOPEN
// and a log line, before SQLite could wait on a FIFO), every statement on it runs within
// kStatementBudget steps of SQLite's machine (one beyond fails with SQLITE_INTERRUPT), and a
// value over a megabyte fails the statement that reads it (SQLITE_TOOBIG).
int openSqlite(const std::filesystem::path& path, OpenMode mode, SqliteConnection& connection);

// Prepares one statement; returns SQLite's result code. `statement` stays empty for a text
// without a statement.
int prepareSqlite(sqlite3* db, std::string_view sql, SqliteStatement& statement);

// Runs SQL text without results; returns SQLite's result code.
int executeSqlite(sqlite3* db, const char* sql);

// SQLite's current error message for the connection ("" without one).
std::string sqliteErrorMessage(sqlite3* db);

// Why a statement or an open failed with `result`, in Japanese for the user's messages: the
// causes a player's file can bring have their own words, anything else is SQLite's message.
std::string sqliteFailureReason(int result, sqlite3* db);

// Column `index` of the current row as UTF-8 text; NULL gives "". A text longer than
// kMaxOutsideTextBytes is cut (cutLongText).
std::string columnText(sqlite3_stmt* statement, int index);
// Appends columnText's text to `to`, which a pass that must not allocate for every row has room in.
void appendColumnText(std::string& to, sqlite3_stmt* statement, int index);
// The same without a copy, cut without a mark (cutLongKey): valid until the statement steps,
// resets or reads the column otherwise.
std::string_view columnView(sqlite3_stmt* statement, int index);
std::int32_t columnInt(sqlite3_stmt* statement, int index);
std::int64_t columnInt64(sqlite3_stmt* statement, int index);
bool columnIsNull(sqlite3_stmt* statement, int index);

// Steps `statement` while it yields rows, calling `onRow` at each; returns the result code that
// ended the loop (SQLITE_DONE when every row was read).
int stepRows(sqlite3_stmt* statement, const std::function<void()>& onRow);

// One read transaction on `db` while the object lives, so that a loop of single-row lookups takes
// the database's lock once instead of once per lookup. Without it (BEGIN failed) every statement
// simply runs on its own.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_db;
    bool m_begun;
};

// Steps of SQLite's machine one statement against a player's file may take: about 17 times the
// longest statement of a heavy player's three years (300,000 plays, 24 million steps), and
// seconds of work rather than minutes.
inline constexpr std::uint64_t kStatementBudget = 400'000'000;

// The busy time-out used on every database the program opens.
inline constexpr int kBusyTimeoutMs = 5000;
