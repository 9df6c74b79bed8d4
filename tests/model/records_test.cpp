/*
 * Checks the helpers around a record: telling a course from a chart, joining a title to its
 * subtitle, and turning SQLite result codes into a FetchStatus. The larger sets of cases are
 * tables run through one loop, with a trace that names the failing row. A FetchStatus is an error
 * code, so both its value and its category matter.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "model/fetch_status.h"
#include "support/captured_log.h"

#include <sqlite3.h>

// Either sign is enough. Mode 0 with 128 characters is a course by its hash, and mode 10002 with
// 64 characters is one by its mode. The "course:" prefix also counts at mode 0, where the hash is
// 71 characters long.
TEST(CoursePredicate, CoursesAreToldByModeOrByChainedHash) {
    const std::string chart(64, 'a');
    const std::string twoCharts(128, 'b');
    struct Case {
        const char* name;
        int mode;
        std::string hash;
        bool course;
    } cases[] = {
        {"chart mode 0", 0, chart, false},
        {"LN chart mode 2", 2, chart, false},
        {"course 10000", 10000, twoCharts, true},
        {"course 10002 with one chart", 10002, chart, true},
        {"mirror course 10010", 10010, twoCharts, true},
        {"no-good course 1010", 1010, twoCharts, true},
        {"unconstrained course 0", 0, twoCharts, true},
        {"BMZ course key", 0, "course:" + chart, true},
        {"BMZ course row", 10000, "course:abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRecord record;
        record.mode = c.mode;
        record.chartHash = c.hash;
        EXPECT_EQ(isCourse(record), c.course);
    }
}

TEST(EntryTitle, SubtitleFollowsAfterOneSpaceOnlyWhenPresent) {
    EXPECT_EQ(entryTitle(SongInfo{"", "", "Title", "", 0}), "Title");
    EXPECT_EQ(entryTitle(SongInfo{"", "", "Title", "[ANOTHER]", 0}), "Title [ANOTHER]");
}

TEST(SqliteStatus, MapsResultCodesAndLogsTheirPrefix) {
    struct Case {
        int result;
        int code;
        const char* prefix;
    } cases[] = {
        {SQLITE_ERROR, 5, "SQLエラー: "},      {SQLITE_INTERNAL, 22, "内部エラー: "},
        {SQLITE_BUSY, 11, "ビジー状態: "},     {SQLITE_LOCKED, 11, "ロック状態: "},
        {SQLITE_NOMEM, 12, "メモリ不足: "},    {SQLITE_READONLY, 13, "読み取り専用: "},
        {SQLITE_CANTOPEN, ENOENT, "開けません: "},  {SQLITE_AUTH, EACCES, "ビューまたはトリガー: "},
        {SQLITE_INTERRUPT, ETIME, "処理が長すぎるため中断: "}, {SQLITE_TOOBIG, EFBIG, "大きすぎる値: "},
        {SQLITE_NOTADB, EIO, "データベースではない: "},        {SQLITE_MISMATCH, 0, "不明なエラー(20): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        CapturedLog log;
        const FetchStatus status = sqliteStatus(c.result, nullptr);
        EXPECT_EQ(status.value(), c.code);
        // Searching backwards from position 0 can match only at the very start, so the log must
        // begin with the prefix.
        EXPECT_EQ(log.text().rfind(c.prefix, 0), 0u) << log.text();
        if (c.code != 0) {
            EXPECT_EQ(status.category(), std::generic_category());
        } else {
            // SQLITE_MISMATCH (20) maps to 0, which reads as no error. orFailure turns that into
            // 5, so a failed call is not taken for a success.
            EXPECT_FALSE(status);
            EXPECT_EQ(orFailure(status).value(), 5);
        }
    }
}

TEST(FetchStatus, SuccessIsSystemCategoryZeroAndFailuresCarryTheirText) {
    EXPECT_EQ(fetchSuccess().category(), std::system_category());
    EXPECT_FALSE(fetchSuccess());
    EXPECT_EQ(fetchFailure().value(), 5);
    EXPECT_EQ(fetchFailure().message(), std::generic_category().message(5));
}
