#include "sources/sqlite_handle.h"

#include <array>
#include <cctype>
#include <string>
#include <system_error>

#include <sqlite3.h>

#include "base/display_text.h"
#include "base/log.h"
#include "base/whole_file.h"
#include "os/file.h"
#include "os/folders.h"
#include "os/utf8_path.h"

struct PlayerFileGuard {
    // Steps of SQLite's machine the running statement has taken, counted in kProgressInterval.
    std::uint64_t steps = 0;
    // The folder holding a private copy of the file, removed once the connection is closed.
    std::filesystem::path privateCopy;

    void removePrivateCopy() noexcept {
        if (privateCopy.empty()) return;
        std::error_code error;
        std::filesystem::remove_all(privateCopy, error);
        privateCopy.clear();
    }
};

void SqliteCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
    if (guard) guard->removePrivateCopy();
}

void SqliteFinalizer::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

namespace {

// Bytes 18 and 19 of an SQLite database header are its file format write and read versions;
// both are 2 for a database in WAL mode.
// Opened without waiting, so that whatever stands at the path cannot stall the check.
bool headerSaysWal(const std::filesystem::path& path) {
    os::File file = os::File::openForReading(path);
    if (!file.isOpen()) return false;
    std::array<char, 20> header{};
    std::error_code error;
    return file.read(header, error) == header.size() && header[18] == 2 && header[19] == 2;
}

bool isSeparator(char c) {
    return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
}

// A URI naming `path` exactly: every byte but the unreserved ones percent-encoded, each of the
// system's separators written as "/". After the empty authority of an absolute path comes a "/",
// the path's own or one before its drive ("file:///C:/...").
std::string fileUri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string text = os::utf8FromPath(path);
    std::string uri = "file:";
    if (path.is_absolute()) uri += !text.empty() && isSeparator(text.front()) ? "//" : "///";
    for (const unsigned char c : text) {
        if (isSeparator(static_cast<char>(c))) {
            uri += '/';
        } else if (std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

// Every connection is used by the one thread that opened it, so SQLite need not lock it on every
// call: a pass over a large table makes millions of column calls.
constexpr int kThreadFlag = SQLITE_OPEN_NOMUTEX;

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path named = path;
    named += suffix;
    return named;
}

bool existsBeside(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

// Copies the database and its "-wal" into a new private folder; the copy's path, or empty
// when that fails (the folder is removed again).
std::filesystem::path copyWithWal(const std::filesystem::path& path, PlayerFileGuard& guard) {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) return {};
    guard.privateCopy = os::createPrivateFolder(temporary, "lampwright-db-", error);
    if (error) return {};
    const std::filesystem::path copy = guard.privateCopy / "copy.db";
    const auto options = std::filesystem::copy_options::overwrite_existing;
    if (!std::filesystem::copy_file(path, copy, options, error) ||
        !std::filesystem::copy_file(withSuffix(path, "-wal"), withSuffix(copy, "-wal"), options, error)) {
        logLine(LogTag::Error, "Cannot copy ", os::utf8FromPath(path), " and its -wal: ", error.message());
        guard.removePrivateCopy();
        return {};
    }
    return copy;
}

int openReadOnly(const std::filesystem::path& path, sqlite3** raw) {
    return sqlite3_open_v2(os::utf8FromPath(path).c_str(), raw, SQLITE_OPEN_READONLY | kThreadFlag, nullptr);
}

// A player's WAL database makes even a read-only connection create "-wal" and "-shm" beside
// it. Without a "-wal" file no writer has the database open (a writer keeps that file until it
// closes), so the file alone is the whole database and can be read as immutable, which
// creates and changes nothing. With a "-wal" and a "-shm" a writer may be active: SQLite's own
// read-only WAL handling then reads the newest committed state alongside it. A "-wal" without a
// "-shm" is what a writer that crashed leaves: reading it would create the "-shm", so a private
// copy of both is read instead.
int openPlayerDatabase(const std::filesystem::path& path, sqlite3** raw, PlayerFileGuard& guard) {
    if (!headerSaysWal(path)) return openReadOnly(path, raw);
    if (!existsBeside(withSuffix(path, "-wal"))) {
        return sqlite3_open_v2((fileUri(path) + "?immutable=1").c_str(), raw,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kThreadFlag, nullptr);
    }
    if (existsBeside(withSuffix(path, "-shm"))) return openReadOnly(path, raw);
    logLine(LogTag::Info, os::utf8FromPath(path),
            " has a -wal but no -shm (its writer ended without closing it); reading a private copy, "
            "so that nothing is created beside it");
    const std::filesystem::path copy = copyWithWal(path, guard);
    return copy.empty() ? SQLITE_CANTOPEN : openReadOnly(copy, raw);
}

// SQLite calls this every kProgressInterval steps of a statement; a statement that runs past
// the budget is interrupted.
constexpr int kProgressInterval = 100'000;

int interruptBeyondBudget(void* context) {
    auto& guard = *static_cast<PlayerFileGuard*>(context);
    guard.steps += kProgressInterval;
    return guard.steps > kStatementBudget ? 1 : 0;
}

// Each statement starts with the whole budget.
int restartBudget(unsigned, void* context, void*, void*) {
    static_cast<PlayerFileGuard*>(context)->steps = 0;
    return 0;
}

// The program reads a player's tables with SQL of its own. A view or a trigger in a player's file
// would run SQL the file brings (an endless recursive query in place of a table, for one): any
// access that one of them makes is refused, which fails the statement when it is prepared.
int refuseViewsAndTriggers(void*, int, const char*, const char*, const char*, const char* viewOrTrigger) {
    return viewOrTrigger != nullptr ? SQLITE_DENY : SQLITE_OK;
}

// No text or blob of a player's file is near a megabyte; a larger one (stored, or made by a
// generated column) fails the statement that reads it, so SQLite's own sorting and grouping
// never hold such values.
constexpr int kLargestPlayerValue = 1 << 20;

void guardPlayerFile(sqlite3* db, PlayerFileGuard& guard) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLargestPlayerValue);
    sqlite3_set_authorizer(db, refuseViewsAndTriggers, nullptr);
    sqlite3_progress_handler(db, kProgressInterval, interruptBeyondBudget, &guard);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, restartBudget, &guard);
}

// SQLite counts the memory it holds under one process-wide mutex taken around every allocation,
// on which the passes read side by side would queue; nothing here reads the count. It can only
// be switched off before SQLite's first use, which is the first connection (later calls are
// refused, harmlessly).
void leaveMemoryUncounted() {
    [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace

int openSqlite(const std::filesystem::path& path, OpenMode mode, SqliteConnection& connection) {
    leaveMemoryUncounted();
    connection.reset();
    connection.get_deleter().guard.reset();
    sqlite3* raw = nullptr;
    int result = SQLITE_OK;
    switch (mode) {
        case OpenMode::ReadOnly:
            if (const std::string reason = notRegularFileReason(path); !reason.empty()) {
                logLine(LogTag::Error, os::utf8FromPath(path), ": ", reason);
                return SQLITE_CANTOPEN;
            }
            connection.get_deleter().guard = std::make_shared<PlayerFileGuard>();
            result = openPlayerDatabase(path, &raw, *connection.get_deleter().guard);
            if (result == SQLITE_OK) guardPlayerFile(raw, *connection.get_deleter().guard);
            break;
        // The program's own databases are written in place: a link planted under the name is
        // refused rather than written through (start-up has refused links beside them already).
        case OpenMode::ReadWrite:
            result = sqlite3_open_v2(os::utf8FromPath(path).c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | kThreadFlag, nullptr);
            break;
        case OpenMode::ReadWriteCreate:
            result = sqlite3_open_v2(os::utf8FromPath(path).c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | kThreadFlag,
                                     nullptr);
            break;
    }
    connection.reset(raw);
    if (result == SQLITE_OK) {
        // Runs of this program that overlap wait for each other's writes instead of failing.
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        // Grouping a long play history spills thousands of temporary pages; files for them would
        // be written and read back on every run.
        executeSqlite(raw, "PRAGMA temp_store = MEMORY;");
    }
    return result;
}

int prepareSqlite(sqlite3* db, std::string_view sql, SqliteStatement& statement) {
    sqlite3_stmt* raw = nullptr;
    const int result = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    statement.reset(raw);
    return result;
}

int executeSqlite(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string sqliteErrorMessage(sqlite3* db) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : nullptr;
    return message != nullptr ? message : "";
}

std::string sqliteFailureReason(int result, sqlite3* db) {
    switch (result & 0xFF) {
        case SQLITE_NOTADB: return "データベースファイルではありません";
        case SQLITE_CORRUPT: return "データベースファイルが壊れています";
        case SQLITE_CANTOPEN: return "ファイルを開けません";
        case SQLITE_AUTH: return "ビューまたはトリガーを含むため読み込みません";
        case SQLITE_INTERRUPT: return "処理が長すぎるため中断しました";
        case SQLITE_TOOBIG: return "大きすぎる値を含むため読み込みません";
        case SQLITE_NOMEM: return "メモリが足りません";
        default: {
            const std::string message = sqliteErrorMessage(db);
            return message.empty() ? sqlite3_errstr(result) : message;
        }
    }
}

namespace {

std::string_view wholeColumnView(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    if (text == nullptr) return {};
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

}  // namespace

std::string columnText(sqlite3_stmt* statement, int index) {
    return cutLongText(wholeColumnView(statement, index));
}

void appendColumnText(std::string& to, sqlite3_stmt* statement, int index) {
    const std::string_view whole = wholeColumnView(statement, index);
    const std::string_view kept = cutLongKey(whole);
    to.append(kept);
    if (kept.size() < whole.size()) to.append(kLongTextMark);
}

std::string_view columnView(sqlite3_stmt* statement, int index) {
    return cutLongKey(wholeColumnView(statement, index));
}

std::int32_t columnInt(sqlite3_stmt* statement, int index) { return sqlite3_column_int(statement, index); }

std::int64_t columnInt64(sqlite3_stmt* statement, int index) { return sqlite3_column_int64(statement, index); }

bool columnIsNull(sqlite3_stmt* statement, int index) {
    return sqlite3_column_type(statement, index) == SQLITE_NULL;
}

ReadTransaction::ReadTransaction(sqlite3* db) : m_db(db), m_begun(executeSqlite(db, "BEGIN;") == SQLITE_OK) {}

ReadTransaction::~ReadTransaction() {
    if (m_begun) executeSqlite(m_db, "COMMIT;");
}

int stepRows(sqlite3_stmt* statement, const std::function<void()>& onRow) {
    int result = sqlite3_step(statement);
    while (result == SQLITE_ROW) {
        onRow();
        result = sqlite3_step(statement);
    }
    return result;
}
