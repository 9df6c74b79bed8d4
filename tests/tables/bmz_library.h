#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

// BMZ's library.db beside the profile folder "bmz/data/profiles/main", with only the tables and
// columns the table readers use.
inline constexpr const char* kLibraryDb = "bmz/data/library.db";
inline constexpr const char* kLibrarySchema =
    "CREATE TABLE difficulty_tables (id INTEGER PRIMARY KEY, name TEXT, symbol TEXT, source_url TEXT);"
    "CREATE TABLE difficulty_table_entries (id INTEGER PRIMARY KEY, table_id INTEGER, md5 TEXT, sha256 TEXT,"
    " level TEXT);"
    "CREATE TABLE charts (md5 TEXT, sha256 TEXT);";

// Holds the write lock BMZ holds while it updates the library, until it goes.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const char* database) {
        EXPECT_EQ(sqlite3_open(database, &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ExclusiveLock() {
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    sqlite3* m_db = nullptr;
};
