#include "sources/sqlite_handle.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

std::int64_t pragmaValue(sqlite3* db, const char* sql) {
    SqliteStatement statement;
    EXPECT_EQ(prepareSqlite(db, sql, statement), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
    return columnInt64(statement.get(), 0);
}

}  // namespace

TEST(SqliteHandle, EveryOpenModeKeepsTemporaryDataInMemory) {
    const ScopedWorkingFolder folder;
    runSql("existing.db", "CREATE TABLE t (x INTEGER);");
    const struct {
        const char* path;
        OpenMode mode;
    } cases[] = {{"existing.db", OpenMode::ReadOnly},
                 {"existing.db", OpenMode::ReadWrite},
                 {"created.db", OpenMode::ReadWriteCreate}};
    for (const auto& c : cases) {
        SqliteConnection db;
        ASSERT_EQ(openSqlite(c.path, c.mode, db), SQLITE_OK) << c.path;
        EXPECT_EQ(pragmaValue(db.get(), "PRAGMA temp_store;"), 2) << c.path;  // 2: MEMORY
    }
}

TEST(SqliteHandle, ReadTransactionSpansItsScopeOnAReadOnlyConnection) {
    const ScopedWorkingFolder folder;
    runSql("plays.db", "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);");
    SqliteConnection db;
    ASSERT_EQ(openSqlite("plays.db", OpenMode::ReadOnly, db), SQLITE_OK);
    {
        const ReadTransaction transaction(db.get());
        EXPECT_EQ(sqlite3_get_autocommit(db.get()), 0);
        EXPECT_EQ(pragmaValue(db.get(), "SELECT x FROM t;"), 1);
    }
    EXPECT_NE(sqlite3_get_autocommit(db.get()), 0);
}
