#pragma once

#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/bmz_fixture.h"

// BMZ's library.db beside the profile folder "bmz/data/profiles/main", with only the tables and
// columns the table readers use.
inline constexpr const char* kLibraryDb = "bmz/data/library.db";
inline const std::string kLibrarySchema =
    std::string(kBmzDifficultyTablesSchema) + "CREATE TABLE charts (md5 TEXT, sha256 TEXT);";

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
