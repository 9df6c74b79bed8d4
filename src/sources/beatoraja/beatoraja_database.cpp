/*
 * Opens beatoraja's databases read-only and, once open, lets SQLite wait on locks instead of
 * failing immediately.
 */
#include "sources/beatoraja/beatoraja_database.h"

#include <sqlite3.h>

int openBeatorajaDatabase(const std::filesystem::path& path, SqliteConnection& connection) {
    const int result = openSqlite(path, OpenMode::ReadOnly, connection);
    if (result == SQLITE_OK) sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs);
    return result;
}
