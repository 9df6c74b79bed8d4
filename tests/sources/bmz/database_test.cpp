/*
 * Checks the groundwork for reading BMZ databases: opening them read-only, verifying the columns,
 * building SQL fragments and turning a reference period into a time window. The fixture writes a
 * small score.db, opens it through openDatabase and hands the connection to the function under
 * test. For the window tests, referenceWindow works from the fixture's Period and, in Midnight
 * mode, the newest local play; adoptStart then writes the start it found back into the Period,
 * where a later call can take it over. Fragments that need no file are run in memory or compared
 * as text.
 */
#include "sources/bmz/database.h"

#include <gtest/gtest.h>

#include <string>

#include <sqlite3.h>

#include "config/settings.h"
#include "support/captured_log.h"
#include "support/time_zone.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

// Columns other than id carry no key or index, so a test can insert just the fields it needs and
// ALTER TABLE can drop a column, which SQLite refuses for indexed ones.
constexpr const char* kScoreDbSchema =
    "CREATE TABLE score_history (id INTEGER PRIMARY KEY, chart_sha256 TEXT, double_option TEXT, played_at "
    "INTEGER,"
    " clear_type TEXT, ex_score INTEGER, bp INTEGER, autoplay INTEGER, source_kind TEXT, old_clear_type TEXT,"
    " old_ex_score INTEGER, old_bp INTEGER, fast_pgreat INTEGER, slow_pgreat INTEGER, fast_great INTEGER,"
    " slow_great INTEGER, fast_good INTEGER, slow_good INTEGER, fast_bad INTEGER, slow_bad INTEGER,"
    " fast_poor INTEGER, slow_poor INTEGER);"
    "CREATE TABLE course_scores (id INTEGER PRIMARY KEY, course_hash TEXT, title TEXT, ex_score INTEGER,"
    " max_ex_score INTEGER, clear_type TEXT, bp INTEGER, played_at INTEGER, ln_policy TEXT, rule_mode TEXT,"
    " replay_only INTEGER);"
    "CREATE TABLE player_stats (playtime_seconds INTEGER);";

// Columns not named here stay NULL. The play counts as a local one only with source "Local" and
// autoplay 0.
std::string chartPlay(std::int64_t playedAt, const char* sourceKind, int autoplay) {
    return "INSERT INTO score_history (chart_sha256, played_at, source_kind, autoplay) VALUES ('a', " +
           std::to_string(playedAt) + ", '" + sourceKind + "', " + std::to_string(autoplay) + ");";
}

// Courses have no source column here; replay_only set to 1 is what keeps a row from counting as a
// play.
std::string coursePlay(std::int64_t playedAt, int replayOnly) {
    return "INSERT INTO course_scores (course_hash, played_at, replay_only) VALUES ('c', " +
           std::to_string(playedAt) + ", " + std::to_string(replayOnly) + ");";
}

// A score.db in the working folder, opened the way the readers open it.
class BmzDatabaseTest : public ::testing::Test {
protected:
    // Fills `window` for `period`, whose start takes over what was found.
    bool windowOf(sqlite3* db, TimeWindow& window) {
        // adoptStart runs even if no window was found. found is then still unset, and period.start
        // keeps its value, as the test without a local play shows.
        PeriodStart found;
        const bool result = referenceWindow(db, period, window, found);
        adoptStart(period, found);
        return result;
    }

    // The tests set the mode and an old start here, and read the new start back after windowOf.
    Period period;

    // The argument can be any SQL to run after the schema, such as inserts or an ALTER TABLE. The
    // file must not exist yet, or CREATE TABLE would fail, so the loops remove it before each
    // case.
    SqliteConnection openScoreDb(const std::string& rows) {
        runSql("score.db", std::string(kScoreDbSchema) + rows);
        SqliteConnection db;
        EXPECT_TRUE(openDatabase(db, "score.db"));
        return db;
    }

    ScopedWorkingFolder folder;
};

// Gives the first column of the first row. EXPECT is used because the ASSERT macros return without
// a value and do not compile in a function that has to return one.
std::int64_t queryValue(sqlite3* db, const std::string& sql) {
    SqliteStatement statement;
    EXPECT_EQ(prepareSqlite(db, sql, statement), SQLITE_OK) << sqliteErrorMessage(db);
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
    return columnInt64(statement.get(), 0);
}

}  // namespace

TEST_F(BmzDatabaseTest, MissingDatabaseIsLoggedAndNotCreated) {
    CapturedLog log;
    SqliteConnection db;
    EXPECT_FALSE(openDatabase(db, "library.db"));
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(log.text(), "[ERROR] DB not found: library.db\n");
    EXPECT_FALSE(std::filesystem::exists("library.db"));
}

TEST_F(BmzDatabaseTest, OpensReadOnlyWithBusyTimeout) {
    runSql("library.db", "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (7);");
    SqliteConnection db;
    ASSERT_TRUE(openDatabase(db, "library.db"));
    EXPECT_EQ(sqlite3_db_readonly(db.get(), "main"), 1);
    // The timeout is in milliseconds: a query waits up to five seconds for a lock held by another
    // connection before it gives up.
    EXPECT_EQ(queryValue(db.get(), "PRAGMA busy_timeout;"), 5000);
    EXPECT_EQ(queryValue(db.get(), "SELECT x FROM t;"), 7);
    EXPECT_EQ(executeSqlite(db.get(), "INSERT INTO t VALUES (8);"), SQLITE_READONLY);
}

// SQLite does not look at the file's header until it first needs the contents, so opening plain
// text succeeds and the first prepare reports the error.
TEST_F(BmzDatabaseTest, FileThatIsNoDatabaseOpensButFailsToPrepare) {
    writeFileBytes("score.db", "this is not an SQLite database, just some text that is long enough to read");
    SqliteConnection db;
    ASSERT_TRUE(openDatabase(db, "score.db"));
    CapturedLog log;
    EXPECT_FALSE(checkBmzSchema(db.get()));
    // rfind from position 0 can match only at the very start, so a result of 0 means that the log
    // begins with this text. The rest of the long statement is left open.
    EXPECT_EQ(log.text().rfind(
                  "[ERROR] SQL prepare error: file is not a database\n  SQL: SELECT chart_sha256, ", 0),
              0u)
        << log.text();
}

// A directory does exist, so it is not reported as missing. It is refused for its kind, and a
// second line then reports the failed open.
TEST_F(BmzDatabaseTest, DirectoryInPlaceOfTheDatabaseIsRefusedBeforeSqliteOpensIt) {
    std::filesystem::create_directory("library.db");
    CapturedLog log;
    SqliteConnection db;
    EXPECT_FALSE(openDatabase(db, "library.db"));
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(log.text(),
              "[ERROR] library.db: 通常のファイルではないため読み込めません\n[ERROR] Failed to open DB: library.db\n");
}

// The names must match exactly, so 'hard' and 'EXHARD' give 0, as do NULL, an empty text and
// 'NoPlay'. The case names carry their own SQL quotes, which lets NULL be inserted as a real NULL.
TEST(BmzSqlFragments, ClearTypeExpressionMapsBmzNamesToLamps) {
    SqliteConnection db;
    ASSERT_EQ(openSqlite(":memory:", OpenMode::ReadWriteCreate, db), SQLITE_OK);
    ASSERT_EQ(executeSqlite(db.get(), "CREATE TABLE s (clear_type TEXT);"), SQLITE_OK);
    struct Case {
        const char* name;
        int lamp;
    } cases[] = {
        {"'Failed'", 1}, {"'AssistEasy'", 2}, {"'LightAssistEasy'", 3}, {"'Easy'", 4},    {"'Normal'", 5},
        {"'Hard'", 6},   {"'ExHard'", 7},     {"'FullCombo'", 8},       {"'Perfect'", 9}, {"'Max'", 10},
        {"'NoPlay'", 0}, {"'hard'", 0},       {"'EXHARD'", 0},          {"NULL", 0},      {"''", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old row is deleted first, so the query sees only the value of this case.
        ASSERT_EQ(
            executeSqlite(db.get(),
                          (std::string("DELETE FROM s; INSERT INTO s VALUES (") + c.name + ");").c_str()),
            SQLITE_OK);
        EXPECT_EQ(queryValue(db.get(), "SELECT " + clearTypeExpression("s.clear_type") + " FROM s;"), c.lamp);
    }
}

// Both ends are inclusive. Without an end, ?2 is not in the text at all, so there is only one
// value to bind. The column goes in as given, which allows a qualified name.
TEST(BmzSqlFragments, WindowConditionBindsStartAndOptionalEnd) {
    EXPECT_EQ(windowCondition("played_at", false), "played_at >= ?1");
    EXPECT_EQ(windowCondition("c.played_at", true), "c.played_at >= ?1 AND c.played_at <= ?2");
}

TEST(BmzSqlFragments, LogPrepareErrorNamesMessageAndStatement) {
    SqliteConnection db;
    ASSERT_EQ(openSqlite(":memory:", OpenMode::ReadWriteCreate, db), SQLITE_OK);
    SqliteStatement statement;
    ASSERT_NE(prepareSqlite(db.get(), "SELECT x FROM missing;", statement), SQLITE_OK);
    CapturedLog log;
    // Has to follow the failed prepare directly, because SQLite keeps only the message of the
    // latest call on a connection.
    logPrepareError(db.get(), "SELECT x FROM missing;");
    EXPECT_EQ(log.text(),
              "[ERROR] SQL prepare error: no such table: missing\n  SQL: SELECT x FROM missing;\n");
}

// The one local play has the counters 1 to 10, which add up to 55. The autoplay and the imported
// row would add 10 each if they were let through.
TEST_F(BmzDatabaseTest, FragmentsSelectNotesHitOfLocalPlays) {
    SqliteConnection db = openScoreDb(
        "INSERT INTO score_history (source_kind, autoplay, fast_pgreat, slow_pgreat, fast_great, slow_great, "
        "fast_good,"
        " slow_good, fast_bad, slow_bad, fast_poor, slow_poor) VALUES ('Local', 0, 1, 2, 3, 4, 5, 6, 7, 8, "
        "9, 10),"
        " ('Local', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), ('Imported', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);");
    EXPECT_EQ(queryValue(db.get(), std::string("SELECT SUM(") + judgeSumExpression +
                                       ") FROM score_history WHERE " + localPlayCondition + ";"),
              55);
}

// The check prepares the statements, so a missing table or column shows up as SQLite's own prepare
// error, together with the start of the statement that needed it.
TEST_F(BmzDatabaseTest, SchemaCheckNeedsEveryQueriedColumn) {
    struct Case {
        const char* name;
        // SQL run on top of the full schema; an empty text leaves it complete.
        const char* change;
        bool complete;
        // Null where the check should pass, and then the log has to stay empty.
        const char* failedStatement;
    } cases[] = {
        {"current schema", "", true, nullptr},
        {"older BMZ without rule_mode", "ALTER TABLE course_scores DROP COLUMN rule_mode;", false,
         "no such column: rule_mode\n  SQL: SELECT course_hash, "},
        {"no player_stats", "DROP TABLE player_stats;", false,
         "no such table: player_stats\n  SQL: SELECT playtime"},
        {"no judge counters", "ALTER TABLE score_history DROP COLUMN slow_poor;", false,
         "no such column: slow_poor\n  SQL: SELECT chart_sha256, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection of the previous turn closed at the end of its scope, so the file can be
        // removed and built anew.
        std::filesystem::remove("score.db");
        SqliteConnection db = openScoreDb(c.change);
        CapturedLog log;
        EXPECT_EQ(checkBmzSchema(db.get()), c.complete);
        if (c.failedStatement == nullptr) {
            EXPECT_EQ(log.text(), "");
        } else {
            EXPECT_EQ(log.text().rfind(std::string("[ERROR] SQL prepare error: ") + c.failedStatement, 0), 0u)
                << log.text();
        }
    }
}

// The result is the later of the newest counted chart play and the newest counted course play, or
// 0 without either. In the last case 400 wins over the chart at 300, and the replay at 800 is
// ignored; in the third, 300 wins and the autoplay at 900 is ignored.
TEST_F(BmzDatabaseTest, LatestLocalPlayIgnoresAutoplayOtherSourcesAndReplays) {
    struct Case {
        const char* name;
        std::string rows;
        std::int64_t latest;
    } cases[] = {
        {"nothing", "", 0},
        {"only autoplay and replays",
         chartPlay(500, "Local", 1) + chartPlay(600, "Imported", 0) + coursePlay(700, 1), 0},
        {"chart is latest", chartPlay(300, "Local", 0) + coursePlay(200, 0) + chartPlay(900, "Local", 1),
         300},
        {"course is latest", chartPlay(300, "Local", 0) + coursePlay(400, 0) + coursePlay(800, 1), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("score.db");
        SqliteConnection db = openScoreDb(c.rows);
        EXPECT_EQ(latestLocalPlayTime(db.get()), c.latest);
    }
}

TEST_F(BmzDatabaseTest, MidnightWindowStartsOnTheDayOfTheLastLocalPlay) {
    // Half past midnight on 10 March, so the window has to open 30 minutes earlier. The autoplay
    // one day later would move it to 11 March if it counted.
    const std::int64_t lastPlay = localTime(2024, 3, 10, 0, 30);
    SqliteConnection db =
        openScoreDb(chartPlay(lastPlay, "Local", 0) + chartPlay(lastPlay + 86400, "Local", 1));
    period.mode = ReferenceMode::Midnight;
    period.start = 123;
    // Filled with wrong values, as is period.start above, to show that the start is replaced and
    // the end is switched off.
    TimeWindow window{1, 2, true};
    ASSERT_TRUE(windowOf(db.get(), window));
    EXPECT_EQ(window.start, localTime(2024, 3, 10));
    EXPECT_FALSE(window.hasEnd);
    EXPECT_EQ(period.start, localTime(2024, 3, 10));
}

// Midnight has to come from the calendar, not from taking 15 hours off a play at 15:00. When
// summer time ends that midnight lies 57600 seconds back, which is 16 hours; when it starts, 50400
// seconds, or 14 hours.
TEST_F(BmzDatabaseTest, MidnightWindowStartsAtTheDaysOwnMidnightWhenDaylightSavingChanges) {
    struct Case {
        const char* name;
        std::int64_t lastPlay;
        std::int64_t midnight;
    } cases[] = {
        {"summer time ends", 1730037600, 1729980000},    // 2024-10-27 15:00 CET; 00:00 CEST
        {"summer time starts", 1711890000, 1711839600},  // 2024-03-31 15:00 CEST; 00:00 CET
    };
    // The expected times hold for this zone only, so the test must not depend on the machine's
    // own.
    inTimeZone("Europe/Berlin", [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove("score.db");
            SqliteConnection db = openScoreDb(chartPlay(c.lastPlay, "Local", 0));
            // Drops the start adopted in the previous turn, which referenceWindow would otherwise
            // take over instead of looking for this case's play.
            period = {};
            period.mode = ReferenceMode::Midnight;
            TimeWindow window{1, 2, true};
            ASSERT_TRUE(windowOf(db.get(), window));
            EXPECT_EQ(window.start, c.midnight);
            EXPECT_EQ(period.start, c.midnight);
        }
    });
}

TEST_F(BmzDatabaseTest, MidnightWindowTakesTheStartTheRunFoundWhole) {
    // The statistics found the start; the delta and the history take it over, all 64 bits of it,
    // instead of looking for the newest play again.
    SqliteConnection db = openScoreDb(chartPlay(localTime(2024, 3, 10, 0, 30), "Local", 0));
    period.mode = ReferenceMode::Midnight;
    // This is 4295053696; cut to 32 bits it would turn into 86400, so any narrowing on the way
    // would show.
    const std::int64_t found = (std::int64_t{1} << 32) + 86400;
    // A start given through adoptStart counts as found and is used as it is, unlike one assigned
    // directly to period.start, which the Midnight search replaces.
    adoptStart(period, found);
    EXPECT_EQ(period.start, found);
    TimeWindow window{1, 2, true};
    ASSERT_TRUE(windowOf(db.get(), window));
    EXPECT_EQ(window.start, found);
    EXPECT_FALSE(window.hasEnd);
    EXPECT_EQ(period.start, found);
}

// Neither row counts, one being autoplay and the other replay only. The call returns false and
// leaves both the window and the old start as they were.
TEST_F(BmzDatabaseTest, MidnightWindowWithoutLocalPlaySetsNothing) {
    SqliteConnection db = openScoreDb(chartPlay(1000, "Local", 1) + coursePlay(2000, 1));
    period.mode = ReferenceMode::Midnight;
    period.start = 123;
    TimeWindow window{1, 2, true};
    EXPECT_FALSE(windowOf(db.get(), window));
    EXPECT_EQ(window.start, 1);
    EXPECT_EQ(window.end, 2);
    EXPECT_EQ(period.start, 123);
}

TEST_F(BmzDatabaseTest, LastLaunchAndRangeWindowsComeFromTheSettings) {
    SqliteConnection db = openScoreDb("");
    // Cut to 32 bits this would be 1000, so the range case also shows that its times are kept
    // whole.
    const std::int64_t beyond2038 = (std::int64_t{1} << 32) + 1000;
    struct Case {
        const char* name;
        ReferenceMode mode;
        bool result;
        TimeWindow window;
        // The period.start expected afterwards: a range puts its own start there, while a mode
        // without a name leaves the old -5.
        std::int64_t referenceTime;
    } cases[] = {
        {"last launch", ReferenceMode::LastLaunch, true, {-5, 0, false}, -5},
        {"range beyond 2038", ReferenceMode::Range, true, {beyond2038, beyond2038 + 86399, true}, beyond2038},
        {"no named mode", static_cast<ReferenceMode>(7), false, {0, 0, false}, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        period.mode = c.mode;
        // Set again in each turn, because the range case overwrites it.
        period.start = -5;
        period.rangeStart = beyond2038;
        // The end is inclusive, so a full day is its start plus 86400 seconds less one.
        period.rangeEnd = beyond2038 + 86399;
        // Starts with zeros and no end, which is what the unnamed mode must leave in place.
        TimeWindow window;
        EXPECT_EQ(windowOf(db.get(), window), c.result);
        EXPECT_EQ(window.start, c.window.start);
        EXPECT_EQ(window.end, c.window.end);
        EXPECT_EQ(window.hasEnd, c.window.hasEnd);
        EXPECT_EQ(period.start, c.referenceTime);
    }
}
