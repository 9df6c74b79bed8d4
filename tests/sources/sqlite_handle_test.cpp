#include "sources/sqlite_handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/display_text.h"
#include "support/fixtures.h"
#include "support/system_fixtures.h"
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

// A statement on a player's file that runs far beyond what any real file needs is interrupted;
// the budget is each statement's own, so the next one runs normally.
TEST(SqliteHandle, AStatementBeyondItsBudgetIsInterruptedAndTheNextStartsAfresh) {
    const ScopedWorkingFolder folder;
    runSql("score.db", "CREATE TABLE player (date INTEGER); INSERT INTO player VALUES (7);"
                       "CREATE TABLE score (x INTEGER);"
                       "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 300) "
                       "INSERT INTO score SELECT v FROM n;");
    SqliteConnection db;
    ASSERT_EQ(openSqlite("score.db", OpenMode::ReadOnly, db), SQLITE_OK);
    // 300 to the fourth power rows: hours of work.
    SqliteStatement endless;
    ASSERT_EQ(prepareSqlite(db.get(), "SELECT count(*) FROM score a, score b, score c, score d;", endless), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(endless.get()), SQLITE_INTERRUPT);
    EXPECT_EQ(sqliteFailureReason(SQLITE_INTERRUPT, db.get()), "処理が長すぎるため中断しました");
    for (int run = 0; run < 3; ++run) EXPECT_EQ(pragmaValue(db.get(), "SELECT date FROM player;"), 7);
}

// Texts are cut where they are read, and a value no real file holds fails its statement before
// SQLite could sort or group such values.
TEST(SqliteHandle, LongTextsAreCutAndValuesOfMegabytesRefused) {
    const ScopedWorkingFolder folder;
    runSql("songdata.db", "CREATE TABLE song (title TEXT); INSERT INTO song VALUES (printf('%.*c', 1200, 'T'));"
                          "INSERT INTO song VALUES (printf('%.*c', 2000000, 'T'));");
    SqliteConnection db;
    ASSERT_EQ(openSqlite("songdata.db", OpenMode::ReadOnly, db), SQLITE_OK);
    SqliteStatement statement;
    ASSERT_EQ(prepareSqlite(db.get(), "SELECT title FROM song ORDER BY rowid;", statement), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
    EXPECT_EQ(columnText(statement.get(), 0), std::string(kMaxOutsideTextBytes, 'T') + "…");
    EXPECT_EQ(columnView(statement.get(), 0), std::string(kMaxOutsideTextBytes, 'T'));
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_TOOBIG);
}

// Whatever stands at the path of a player's file is checked without waiting on it: a FIFO would
// block SQLite's open until a writer came.
TEST(SqliteHandle, APlayersFileThatIsNoRegularFileIsNotOpened) {
    const ScopedWorkingFolder folder;
    std::vector<std::filesystem::path> paths{"songdata.db", deviceFile()};
    std::filesystem::create_directory("songdata.db");
    if (canSetUp(SystemFixture::Fifo)) {
        ASSERT_TRUE(makeFifo("score.db"));
        paths.push_back("score.db");
    }
    for (const std::filesystem::path& path : paths) {
        SqliteConnection db;
        EXPECT_EQ(openSqlite(path, OpenMode::ReadOnly, db), SQLITE_CANTOPEN) << path;
        EXPECT_EQ(db, nullptr);
    }
}
