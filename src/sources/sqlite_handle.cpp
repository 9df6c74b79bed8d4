#include "sources/sqlite_handle.h"

#include <sqlite3.h>

void SqliteCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void SqliteFinalizer::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

int openSqlite(const std::filesystem::path& path, OpenMode mode, SqliteConnection& connection) {
    int flags = 0;
    switch (mode) {
        case OpenMode::ReadOnly: flags = SQLITE_OPEN_READONLY; break;
        case OpenMode::ReadWrite: flags = SQLITE_OPEN_READWRITE; break;
        case OpenMode::ReadWriteCreate: flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(path.string().c_str(), &raw, flags, nullptr);
    connection.reset(raw);
    // Runs of this program that overlap wait for each other's writes instead of failing.
    if (result == SQLITE_OK) sqlite3_busy_timeout(raw, kBusyTimeoutMs);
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
    const auto* text = sqlite3_column_text(statement, index);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

std::int32_t columnInt(sqlite3_stmt* statement, int index) { return sqlite3_column_int(statement, index); }

std::int64_t columnInt64(sqlite3_stmt* statement, int index) { return sqlite3_column_int64(statement, index); }

bool columnIsNull(sqlite3_stmt* statement, int index) {
    return sqlite3_column_type(statement, index) == SQLITE_NULL;
}
