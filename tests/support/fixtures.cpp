/*
 * Prepares databases and times for tests: it runs SQL on an SQLite file, leaves a database with
 * its rollback journal still pending, and turns local calendar fields into epoch seconds. The
 * database helpers open and close their own connections, so no handle stays open on the files they
 * leave.
 */
#include "support/fixtures.h"

#include <ctime>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "os/local_calendar.h"

void runSql(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    // The text is copied before sqlite3_free releases it, and the handle is closed before the
    // assertion, which returns from the function when it fails.
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << message << "\n" << sql;
}

namespace {

// Copies `from` over `to`. The C++ library on Windows refuses to copy over any file, taking both
// for the same one (its stat numbers no file).
void copyOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove(to);
    std::filesystem::copy_file(from, to);
}

}  // namespace

void leaveHotJournal(const std::filesystem::path& database, const std::string& sql) {
    const std::filesystem::path scratch = database.string() + ".scratch";
    copyOver(database, scratch);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.string().c_str(), &db), SQLITE_OK);
    // With room for only ten cached pages, a large transaction has to write changed pages into the
    // file before it commits, while the original pages wait in the "-journal" file.
    const std::string spilling = "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN; " + sql;
    EXPECT_EQ(sqlite3_exec(db, spilling.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Both files are copied while the transaction is open: closing the connection rolls it back
    // and deletes the journal.
    copyOver(scratch, database);
    copyOver(scratch.string() + "-journal", database.string() + "-journal");
    sqlite3_close(db);
    std::filesystem::remove(scratch);
    std::filesystem::remove(scratch.string() + "-journal");
}

std::int64_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return os::timeOfLocalCalendar(parts).value_or(-1);
}
