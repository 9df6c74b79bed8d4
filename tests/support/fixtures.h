#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gzip/gzip_bytes.h"  // table files for the fixtures

// Creates (or opens) an SQLite database and runs `sql` on it; fails the test on an error.
void runSql(const std::filesystem::path& database, const std::string& sql);

// Seconds since the epoch of a local date and time (the tests run with TZ set).
std::int64_t localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Leaves `database` as a crash in the middle of a write would: `sql` runs in a transaction
// large enough to spill into the file, and the database with its journal is copied out before
// the transaction ends, so the next connection finds a hot journal to roll back.
void leaveHotJournal(const std::filesystem::path& database, const std::string& sql);
