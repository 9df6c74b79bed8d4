#include "sources/sqlite_handle.h"

#include <array>
#include <cctype>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

void SqliteCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void SqliteFinalizer::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

namespace {

// Bytes 18 and 19 of an SQLite database header are its file format write and read versions;
// both are 2 for a database in WAL mode.
// Opened without waiting, so that whatever stands at the path cannot stall the check.
bool headerSaysWal(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return false;
    std::array<char, 20> header{};
    const ssize_t count = ::pread(descriptor, header.data(), header.size(), 0);
    ::close(descriptor);
    return count == static_cast<ssize_t>(header.size()) && header[18] == 2 && header[19] == 2;
}

// A URI naming `path` exactly: every byte but the unreserved ones percent-encoded.
std::string fileUri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = path.is_absolute() ? "file://" : "file:";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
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

// A player's WAL database makes even a read-only connection create "-wal" and "-shm" beside
// it. Without a "-wal" file no writer has the database open (a writer keeps that file until it
// closes), so the file alone is the whole database and can be read as immutable, which
// creates and changes nothing. With a "-wal" a writer may be active: SQLite's own read-only
// WAL handling then reads the newest committed state alongside it.
int openPlayerDatabase(const std::filesystem::path& path, sqlite3** raw) {
    std::error_code error;
    std::filesystem::path wal = path;
    wal += "-wal";
    if (headerSaysWal(path) && !std::filesystem::exists(wal, error) && !error) {
        return sqlite3_open_v2((fileUri(path) + "?immutable=1").c_str(), raw,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kThreadFlag, nullptr);
    }
    return sqlite3_open_v2(path.string().c_str(), raw, SQLITE_OPEN_READONLY | kThreadFlag, nullptr);
}

// The program reads a player's tables with SQL of its own. A view or a trigger in a player's file
// would run SQL the file brings (an endless recursive query in place of a table, for one): any
// access that one of them makes is refused, which fails the statement when it is prepared.
int refuseViewsAndTriggers(void*, int, const char*, const char*, const char*, const char* viewOrTrigger) {
    return viewOrTrigger != nullptr ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

int openSqlite(const std::filesystem::path& path, OpenMode mode, SqliteConnection& connection) {
    sqlite3* raw = nullptr;
    int result = SQLITE_OK;
    switch (mode) {
        case OpenMode::ReadOnly:
            result = openPlayerDatabase(path, &raw);
            if (result == SQLITE_OK) sqlite3_set_authorizer(raw, refuseViewsAndTriggers, nullptr);
            break;
        case OpenMode::ReadWrite:
            result = sqlite3_open_v2(path.string().c_str(), &raw, SQLITE_OPEN_READWRITE | kThreadFlag, nullptr);
            break;
        case OpenMode::ReadWriteCreate:
            result = sqlite3_open_v2(path.string().c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kThreadFlag, nullptr);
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

std::string columnText(sqlite3_stmt* statement, int index) {
    return std::string(columnView(statement, index));
}

std::string_view columnView(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    if (text == nullptr) return {};
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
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
