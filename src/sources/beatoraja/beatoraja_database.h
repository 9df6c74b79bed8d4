#pragma once

#include <filesystem>

#include "sources/sqlite_handle.h"

// Opens one of beatoraja's databases without write or create access, with the busy time-out:
// the player's files are never changed, a vanished file fails instead of being created, and a
// database beatoraja is writing is waited for. Returns SQLite's result code; the handle is kept
// on failure so its message can be read.
int openBeatorajaDatabase(const std::filesystem::path& path, SqliteConnection& connection);
