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

// A player's file that brings a view in place of a table (here an endless recursive query) is
// refused when the statement is prepared, before a step could run it; its tables read as ever,
// and the program's own temporary tables still work.
TEST(SqliteHandle, AReadOnlyConnectionRefusesViewsOfThePlayersFile) {
    const ScopedWorkingFolder folder;
    runSql("score.db",
           "CREATE TABLE player (date INTEGER); INSERT INTO player VALUES (7);"
           "CREATE VIEW score AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT x FROM r;");
    SqliteConnection db;
    ASSERT_EQ(openSqlite("score.db", OpenMode::ReadOnly, db), SQLITE_OK);
    SqliteStatement statement;
    EXPECT_EQ(prepareSqlite(db.get(), "SELECT count(*) FROM score;", statement), SQLITE_AUTH);
    EXPECT_EQ(pragmaValue(db.get(), "SELECT date FROM player;"), 7);
    EXPECT_EQ(executeSqlite(db.get(), "CREATE TEMP TABLE hashes (sha256 TEXT PRIMARY KEY);"), SQLITE_OK);
    EXPECT_EQ(executeSqlite(db.get(), "INSERT INTO hashes VALUES ('a');"), SQLITE_OK);
    EXPECT_EQ(pragmaValue(db.get(), "SELECT count(*) FROM hashes;"), 1);
}
