#pragma once

#include <filesystem>
#include <functional>

#include "sources/sqlite_handle.h"

// Opens one of beatoraja's databases without write or create access, with the busy time-out:
// the player's files are never changed, a vanished file fails instead of being created, and a
// database beatoraja is writing is waited for. Returns SQLite's result code; the handle is kept
// on failure so its message can be read.
int openBeatorajaDatabase(const std::filesystem::path& path, SqliteConnection& connection);

// Steps `statement` while it yields rows, calling `onRow` at each; returns the result code that
// ended the loop (SQLITE_DONE when every row was read).
int stepRows(sqlite3_stmt* statement, const std::function<void()>& onRow);
