/*
 * Checks how note and play time totals are worked out from the player table of score.db, and how
 * its newest row is kept as a snapshot in the working folder. A test fills the player's database
 * with SQL, then calls totals() or savePlayerSnapshot(), and compares one text of four numbers,
 * the warnings and the log. The period is shared state: totals() reads with it and then writes the
 * start that was found back into it, so a later call in the same test begins from the earlier
 * result. Since-last-launch totals need a save before there is anything to measure from.
 */
#include "sources/beatoraja/player_snapshot.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/warnings.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "sources/sqlite_handle.h"
#include "support/captured_log.h"
#include "support/working_folder.h"

namespace {

// Warnings are compared as whole texts, so a change of wording in the program has to be repeated
// here. A failed insert gives kWriteFailed first and this one after it; failures before the insert
// give this one alone.
constexpr const char* kSaveFailed =
    "前回スナップショット(score.db)"
    "の保存に失敗しました。次回の「前回からの差分」が正しく表示されない可能性があります。\n"
    "  詳細は ravelmark.log を確認してください。";
constexpr const char* kWriteFailed =
    "前回スナップショット(score.db)"
    "の書き込みに失敗しました。次回の「前回からの差分」が正しく表示されない可能性があります。";

// Each row of `sql` run on `database` as "value|value|...".
std::vector<std::string> rowsOf(const std::filesystem::path& database, const std::string& sql) {
    // A database that does not open and a statement that does not prepare both return the empty
    // list, just as a query without rows does. An expectation of no rows therefore holds in all
    // three cases.
    std::vector<std::string> rows;
    SqliteConnection db;
    if (openSqlite(database, OpenMode::ReadOnly, db) != SQLITE_OK) return rows;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), sql, statement) != SQLITE_OK) return rows;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        std::string row;
        for (int index = 0; index < sqlite3_column_count(statement.get()); ++index) {
            if (index > 0) row += "|";
            // NULL is spelled out so that it can be told from an empty text, which would leave
            // nothing between the bars.
            row += columnIsNull(statement.get(), index) ? "NULL" : columnText(statement.get(), index);
        }
        rows.push_back(row);
    }
    return rows;
}

// Where the program keeps beatoraja's snapshot: its working folder's score.db.
const DataFile kSnapshot{"", "score.db"};

class PlayerSnapshotTest : public ::testing::Test {
protected:
    // Warnings collect outside the fixture, so whatever an earlier test left is taken and dropped
    // here; otherwise it would show up in the first comparison.
    void SetUp() override { takeWarnings(); }

    // The totals of the period, whose start takes over what the reading found.
    PlayerTotals totals() {
        // The reading reports its start separately and leaves the period alone; adoptStart() then
        // carries it over. When nothing was found the old start stays, which the tests see as an
        // unchanged 77.
        PeriodStart found;
        const PlayerTotals read = readPlayerTotals(install.scoreDb, kSnapshot, period, found);
        adoptStart(period, found);
        return read;
    }
    void savePlayerSnapshot() { saveBeatorajaSnapshot(install.playerFolder, kSnapshot); }

    Period period;
    // Declared before the log and the install, so it is set up first and torn down last. The tests
    // name the snapshot by the relative path "score.db", which depends on the working folder being
    // in place.
    ScopedWorkingFolder folder;
    CapturedLog log;
    BeatorajaInstall install;
    // Local midnights of three days in a row, so day3 + 86399 is the last second of the third day.
    const std::int64_t day1 = localTime(2024, 6, 1);
    const std::int64_t day2 = localTime(2024, 6, 2);
    const std::int64_t day3 = localTime(2024, 6, 3);
};

// Puts the period before the total, notes before play time: 500 of 1500 notes and 300 of 900
// seconds read "500/1500 300/900".
std::string describe(const PlayerTotals& totals) {
    return std::to_string(totals.periodNotes) + "/" + std::to_string(totals.totalNotes) + " " +
           std::to_string(totals.periodPlaytime) + "/" + std::to_string(totals.totalPlaytime);
}

}  // namespace

// The period is the newest total minus an earlier one. With 1000 notes on day1 and 1500 on day2,
// midnight gives 500 and the start becomes day1. Without an earlier row the whole total counts. A
// negative difference becomes 0, as with 1000 falling to 400, and one above 2147483647 stops
// there, as with 2147483647 minus -2147483648.
TEST_F(PlayerSnapshotTest, EachReferenceModeMeasuresItsPeriod) {
    struct Case {
        const char* name;
        std::string rows;
        int mode;
        std::string totals;  // period/total notes, period/total play time
        // 77 here means that the reading found no start and the preset value has to survive.
        std::int64_t referenceTimeAfter;
    } cases[] = {
        {"midnight: the newest day against the day before",
         playerSql(0, 0, 0) + playerSql(day1, 1000, 600) + playerSql(day2, 1500, 900), 0, "500/1500 300/900",
         day1},
        {"midnight with a single row", playerSql(day1, 1000, 600), 0, "1000/1000 600/600", 77},
        {"midnight with no row", "", 0, "0/0 0/0", 77},
        {"range: the end against the last row before the start",
         playerSql(day1, 1000, 600) + playerSql(day2, 1500, 900) + playerSql(day3, 2100, 1000), 2,
         "1100/2100 400/1000", 77},
        {"counts that went down give no negative period",
         playerSql(day1, 1000, 600) + playerSql(day2, 400, 500), 0, "0/400 0/500", day1},
        {"a mode that names no period", playerSql(day1, 1000, 600), 7, "0/0 0/0", 77},
        {"an earlier row at the lowest 32-bit value does not overflow the difference",
         playerSql(day1, -2147483648LL, -2147483648LL) + playerSql(day2, 2147483647, 2147483647), 0,
         "2147483647/2147483647 2147483647/2147483647", day1},
        {"nine counts at the 32-bit limit stop at it",
         playerSql(day1, 0, 0) + "INSERT INTO player VALUES (" + std::to_string(day2) +
             ", 1, 1, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, "
             "2147483647, 2147483647, 0, 0, 0, 0, 0);",
         0, "2147483647/2147483647 0/0", day1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table first keeps the cases independent; a case without rows then reads a
        // table that exists but is empty.
        runSql(install.scoreDb, "DELETE FROM player;" + c.rows);
        period.mode = static_cast<ReferenceMode>(c.mode);
        period.start = 77;
        // The range runs from day2 to the end of day3, so its baseline is the day1 row: 2100 -
        // 1000 = 1100 notes and 1000 - 600 = 400 seconds.
        period.rangeStart = day2;
        period.rangeEnd = day3 + 86399;
        EXPECT_EQ(describe(totals()), c.totals);
        EXPECT_EQ(period.start, c.referenceTimeAfter);
    }
    EXPECT_TRUE(takeWarnings().empty());
    EXPECT_TRUE(log.contains("[INFO] Start note count calculation\n"));
}

// The nine counts from epg to epr are powers of two, so a wrongly included or dropped column
// changes the sum in a recognisable way. The first row gives 511; in the second lpg is NULL and
// counts as 0, giving 509. The period, 509 - 511, is held at 0. The values of 99, 1000 and 5000
// belong to columns that must stay out of the sum.
TEST_F(PlayerSnapshotTest, NotesAreThePgreatToEarlyPoorCountsAndPlayTimeIsFoundByName) {
    std::filesystem::remove(install.scoreDb);
    runSql(install.scoreDb,
           "CREATE TABLE player (date INTEGER, playcount INTEGER, clear INTEGER, epg INTEGER, lpg INTEGER, "
           "egr INTEGER,"
           " lgr INTEGER, egd INTEGER, lgd INTEGER, ebd INTEGER, lbd INTEGER, epr INTEGER, lpr INTEGER, ems "
           "INTEGER,"
           " lms INTEGER, maxcombo INTEGER, PlayTime INTEGER);"
           "INSERT INTO player VALUES (1, 99, 99, 1, 2, 4, 8, 16, 32, 64, 128, 256, 1000, 1000, 1000, 5000, "
           "321);"
           "INSERT INTO player VALUES (2, 99, 99, 1, NULL, 4, 8, 16, 32, 64, 128, 256, 1000, 1000, 1000, "
           "5000, 321);");
    EXPECT_EQ(describe(totals()), "0/509 0/321");
}

TEST_F(PlayerSnapshotTest, LastLaunchMeasuresFromTheNewestSnapshot) {
    runSql(install.scoreDb, playerSql(day1, 1000, 600));
    period.mode = ReferenceMode::LastLaunch;
    period.start = 77;
    EXPECT_EQ(describe(totals()), "1000/1000 600/600");
    EXPECT_EQ(period.start, 77);
    // Looking for a snapshot must not create the database as a side effect.
    EXPECT_FALSE(std::filesystem::exists("score.db"));

    // The snapshot is dated with the current time in whole seconds, so the start can only be
    // bounded by clock readings taken on both sides of the save.
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    savePlayerSnapshot();
    const auto after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_EQ(describe(totals()), "0/1000 0/600");
    EXPECT_GE(period.start, before);
    EXPECT_LE(period.start, after);

    // The snapshot still holds 1000 notes and 600 seconds, so the new row leaves 800 and 100 for
    // the period.
    runSql(install.scoreDb, playerSql(day2, 1800, 700));
    EXPECT_EQ(describe(totals()), "800/1800 100/700");
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(PlayerSnapshotTest, ASnapshotWriteACrashInterruptedIsRolledBack) {
    runSql(install.scoreDb, playerSql(day1, 1000, 600));
    savePlayerSnapshot();
    runSql(install.scoreDb, playerSql(day2, 1800, 700));
    // Leaves score.db with a journal of an unfinished write, so the file's content counts again
    // only after SQLite has rolled it back.
    leaveHotJournal("score.db",
                    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
                    "INSERT INTO player (date, playcount) SELECT x, randomblob(400) FROM n;");
    SqliteConnection readOnly;
    ASSERT_EQ(openSqlite("score.db", OpenMode::ReadOnly, readOnly), SQLITE_OK);
    // Proves the setup: a read-only connection cannot roll back a hot journal, so its query has to
    // fail. If it succeeded, the rest of the test would show nothing about recovery.
    ASSERT_NE(executeSqlite(readOnly.get(), "SELECT * FROM player;"), SQLITE_OK) << "no hot journal";
    readOnly.reset();

    period.mode = ReferenceMode::LastLaunch;
    // 800 and 100 are measured from the snapshot saved before the interrupted write, so none of
    // the inserted rows has survived.
    EXPECT_EQ(describe(totals()), "800/1800 100/700");
    EXPECT_TRUE(takeWarnings().empty());
    EXPECT_FALSE(std::filesystem::exists("score.db-journal"));
}

// With an unreadable snapshot the totals fall back to the whole record, the same numbers as
// without a snapshot. The warning and the log entry are what tell the two situations apart.
TEST_F(PlayerSnapshotTest, ASnapshotDatabaseThatCannotBeReadIsToldNotReportedAsNone) {
    runSql(install.scoreDb, playerSql(day1, 1000, 600));
    period.mode = ReferenceMode::LastLaunch;
    period.start = 77;
    for (const bool aFolder : {false, true}) {
        SCOPED_TRACE(aFolder ? "a folder" : "not a database");
        std::filesystem::remove_all("score.db");
        if (aFolder) {
            std::filesystem::create_directory("score.db");
        } else {
            writeFileBytes("score.db", std::string(4096, 'x'));
        }
        EXPECT_EQ(describe(totals()), "1000/1000 600/600");
        EXPECT_EQ(period.start, 77);
        EXPECT_EQ(takeWarnings(), (std::vector<std::string>{
                                      "前回スナップショット(score.db)を読み込めなかったため、「前回からの差分」は"
                                      "これまでの全記録になっています。\n  詳細は ravelmark.log を確認してください。"}));
        EXPECT_TRUE(log.contains("[ERROR] Failed to read the newest snapshot: "));
    }
}

// The column name contains a double quote and a value contains SQL, so both break the copy unless
// names are quoted and values kept as data. Two saves add two rows, each from the newest source
// row, with integer and NULL preserved. The date is left out of the comparison because it is the
// time of the save.
TEST_F(PlayerSnapshotTest, TheSnapshotCopiesTheNewestRowDatedNowUnderQuotedNames) {
    std::filesystem::remove(install.scoreDb);
    runSql(
        install.scoreDb,
        "CREATE TABLE player (date INTEGER, playcount INTEGER, \"we\"\"ird\" TEXT, note TEXT, gone INTEGER);"
        "INSERT INTO player VALUES (1, 5, 'old', 'x', 1);"
        "INSERT INTO player VALUES (2, 6, 'it''s \"fine\"', 'a''); DROP TABLE player; --', NULL);");
    savePlayerSnapshot();
    savePlayerSnapshot();
    EXPECT_TRUE(takeWarnings().empty());
    EXPECT_EQ(rowsOf("score.db", "SELECT name, type FROM pragma_table_info('player')"),
              (std::vector<std::string>{"date|INTEGER", "playcount|INTEGER", "we\"ird|TEXT", "note|TEXT",
                                        "gone|INTEGER"}));
    const std::vector<std::string> rows =
        rowsOf("score.db", "SELECT playcount, typeof(playcount), \"we\"\"ird\", note, gone FROM player");
    EXPECT_EQ(rows, (std::vector<std::string>{"6|integer|it's \"fine\"|a'); DROP TABLE player; --|NULL",
                                              "6|integer|it's \"fine\"|a'); DROP TABLE player; --|NULL"}));
    EXPECT_EQ(rowsOf(install.scoreDb, "SELECT count(*) FROM player"), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(log.contains("[INFO] Trying to open original score.db (path -> " + install.scoreDb.string() +
                             ")\n[INFO] Done\n[INFO] Trying to open copied score.db\n[INFO] Done\n"));
}

TEST_F(PlayerSnapshotTest, AnEmptyPlayerTableTakesNoSnapshotAndWarnsNothing) {
    savePlayerSnapshot();
    EXPECT_TRUE(takeWarnings().empty());
    EXPECT_TRUE(rowsOf("score.db", "SELECT * FROM player").empty());
}

// The reading and the save warn separately; taking the warnings in between lets each be compared
// alone.
TEST_F(PlayerSnapshotTest, AScoreDatabaseWithoutPlayerTableGivesZerosWithAWarningAndAFailedSnapshot) {
    std::filesystem::remove(install.scoreDb);
    runSql(install.scoreDb, "CREATE TABLE score (sha256 TEXT);");
    EXPECT_EQ(describe(totals()), "0/0 0/0");
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{
                                  "score.db を読み込めなかったため、プレイ数・ノーツ数の統計は表示できません。\n  " +
                                  install.scoreDb.string() + "\n  (no such table: player)"}));

    savePlayerSnapshot();
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{kSaveFailed}));
    EXPECT_TRUE(log.contains("[INFO] Failed to create table: ")) << log.text();
}

TEST_F(PlayerSnapshotTest, AMissingScoreDatabaseWarnsAndIsNotCreated) {
    std::filesystem::remove(install.scoreDb);
    EXPECT_EQ(describe(totals()), "0/0 0/0");
    EXPECT_EQ(takeWarnings(),
              (std::vector<std::string>{
                  "score.db を開けなかったため、プレイ数・ノーツ数の統計は表示できません。\n  " +
                  install.scoreDb.string()}));
    EXPECT_TRUE(log.contains("[ERROR] Database connection error (" + install.scoreDb.string() +
                             "): unable to open database file\n"));

    // The player's file is what is missing, not the snapshot database of the working folder.
    savePlayerSnapshot();
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{
                                  "プレイヤーの score.db を読み込めなかったため、前回スナップショットを保存できませんでした。"
                                  "次回の「前回からの差分」が正しく表示されない可能性があります。\n  (ファイルを開けません)"}));
    EXPECT_TRUE(log.contains("開けません: unable to open database file\n"));
    EXPECT_FALSE(std::filesystem::exists(install.scoreDb));
}

TEST_F(PlayerSnapshotTest, AnUnopenableSnapshotDatabaseWarns) {
    runSql(install.scoreDb, playerSql(day1, 1000, 600));
    // A folder in the place of the snapshot file cannot be opened as a database.
    std::filesystem::create_directory("score.db");
    savePlayerSnapshot();
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{kSaveFailed}));
}

// An existing snapshot table is used with the columns it has. The insert names all columns of the
// player's table, so it fails at clear, the first one absent here, and both warnings follow in
// that order.
TEST_F(PlayerSnapshotTest, AColumnTheSnapshotTableLacksFailsTheInsertWithBothWarnings) {
    runSql(install.scoreDb, playerSql(day1, 1000, 600));
    runSql("score.db", "CREATE TABLE player (date INTEGER, playcount INTEGER);");
    savePlayerSnapshot();
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{kWriteFailed, kSaveFailed}));
    EXPECT_TRUE(log.contains("[ERROR] Error executing INSERT SQL: table player has no column named clear\n"))
        << log.text();
    EXPECT_TRUE(
        log.contains("[DEBUG] Faulty SQL was: INSERT INTO player (\"date\", \"playcount\", \"clear\", "));
}
