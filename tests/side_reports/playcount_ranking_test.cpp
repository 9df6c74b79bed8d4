/*
 * Checks the play-count ranking from database rows to the finished HTML page. Tests put rows into
 * small SQLite files with generated SQL, let the writer produce its page in the current folder,
 * then compare the page, the log and the returned status with what those rows must give. The base
 * fixture works on a beatoraja installation. The derived one switches the shared backend field to
 * BMZ and adds that program's score and library files, so both go through the same writing helper.
 */
#include "side_reports/playcount_ranking.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "report/fragments.h"
#include "report/report_text.h"
#include "side_reports/side_report_fixture.h"
#include "sources/bmz/player_activity.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"

namespace {

// Starts at the last heading cell because bodyOf() cuts the page right behind this text. The
// page-head test splices in the same constant, so a changed heading has to be edited here.
constexpr const char* kTbodyOpening =
    "                <th>プレイ回数</th>\n"
    "            </tr>\n"
    "        </thead>\n"
    "        <tbody>\n";
// Appended to the expected rows, this turns a comparison of the body into a check that no further
// row follows and that the page is complete.
constexpr const char* kTail = "        </tbody>\n    </table>\n</main>\n\n</body>\n</html>\n";

// Levels and title go in unchanged, so callers pass text that is already HTML-escaped, such as
// "Rock &amp; &lt;Roll&gt;". The count passes through formatThousands(), so the expected
// separators come from that function and not from a literal.
std::string row(int rank, const std::string& levels, const std::string& title, int count) {
    return "            <tr>\n"
           "                <td>" +
           std::to_string(rank) +
           "</td>\n"
           "                <td>" +
           levels +
           "</td>\n"
           "                <td>" +
           title +
           "</td>\n"
           "                <td>" +
           formatThousands(count) +
           "</td>\n"
           "            </tr>\n";
}

// The rows of a written page, from the tbody's opening to the end of the file.
std::string bodyOf(const std::string& page) {
    // A missing opening gives an empty string, which then fails the comparison with the expected
    // rows. Without this test, npos plus the length would wrap round to a small offset and return
    // an unrelated part of the page.
    const std::size_t start = page.find(kTbodyOpening);
    return start == std::string::npos ? std::string()
                                      : page.substr(start + std::string(kTbodyOpening).size());
}

// Holds what both backends share. The databases themselves are made by the tests or by the derived
// fixture.
class RankingTest : public ::testing::Test {
protected:
    // Drains warnings that an earlier test in the same process may have left, so a check for an
    // empty list sees just its own run.
    void SetUp() override { takeWarnings(); }

    // The ranking of the player whose score.db is `scoreDb`.
    FetchStatus writeRanking(const std::filesystem::path& scoreDb, const std::filesystem::path& songDb,
                             const std::vector<DifficultyTable>& tables) const {
        // The writer takes the player's folder, while the tests hold the path of score.db, so the
        // file name is cut off here.
        return writePlaycountRanking(playerBackend(backend), scoreDb.parent_path(), songDb, tables);
    }

    // Fixture members exist before a test body starts, so the relative paths used there, including
    // the BeatorajaInstall made as a local, are created under this folder.
    ScopedWorkingFolder m_folder;
    // Read at each writeRanking() call, so a derived SetUp() can still change it.
    Backend backend = Backend::beatoraja;
};

TEST_F(RankingTest, BeatorajaListsTheMostPlayedChartsWithTitlesAndTheLevelsOfTheChosenTables) {
    const BeatorajaInstall install;
    const std::string a = fakeHash(1), b = fakeHash(2), c = fakeHash(3), unknown = fakeHash(4);
    // The titles cover the five characters that need escaping in HTML: & < > ' and ". The chart
    // called unknown gets no song row, which leads to "Unknown Song".
    runSql(install.songData, songSql(a, "md5a", "Rock & <Roll>", "[ANOTHER]") +
                                 songSql(b, "md5b", "Only 'second'") +
                                 songSql(c, "md5c", "Nowhere \"listed\""));
    // The rows go in out of order, so the order 30, 20, 15, 10, 5 on the page has to come from the
    // ranking. Two hashes joined into one key stand for a course, which is listed as "Unknown
    // Course".
    runSql(install.scoreDb, scoreSql(c, 5) + scoreSql(a, 30) + scoreSql(unknown, 15) + scoreSql(b, 20) +
                                scoreSql(a + b, 10, 0));
    // Chart a is in both tables and gets "★12, sl3", in the order of the tables. The level "★2"
    // holds an MD5 that no chart has and must not appear, and chart c is in neither table, so its
    // cell stays empty.
    const std::vector<DifficultyTable> tables{
        {"Insane", writeLevelTable(install, "insane.bmt", {{"★12", {"md5a"}}, {"★2", {"other"}}}).string()},
        {"Satellite",
         writeLevelTable(install, "satellite.bmt", {{"sl1", {"md5b"}}, {"sl3", {"md5a"}}}).string()},
    };
    CapturedLog log;
    // A FetchStatus converts to true on failure, so a false value means success.
    EXPECT_FALSE(writeRanking(install.scoreDb, install.songData, tables));
    EXPECT_EQ(bodyOf(readFileBytes("playcount.html")),
              row(1, "★12, sl3", "Rock &amp; &lt;Roll&gt; [ANOTHER]", 30) +
                  row(2, "sl1", "Only &apos;second&apos;", 20) + row(3, "", "Unknown Song", 15) +
                  row(4, "", "Unknown Course", 10) + row(5, "", "Nowhere &quot;listed&quot;", 5) + kTail);
    EXPECT_TRUE(log.contains("[INFO] Start generating playcount ranking HTML\n"));
    EXPECT_TRUE(log.contains("[INFO] Successfully generated playcount.html\n"));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(RankingTest, ThePageHeadFollowsTheFixedLayout) {
    const BeatorajaInstall install;
    // One row is needed because an empty ranking writes no page.
    runSql(install.scoreDb, scoreSql(fakeHash(1), 3));
    ASSERT_FALSE(writeRanking(install.scoreDb, install.songData, {}));
    const std::string page = readFileBytes("playcount.html");
    // Pins selected parts of the page instead of the whole style sheet. The last fragment runs
    // without a gap from the end of the styles through the column headings and one row to the end
    // of the file.
    const std::vector<std::string> fragments{
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n    <meta charset=\"UTF-8\">\n"
        "    <title>プレイ回数ランキング</title>\n"
        "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
        "    <style type=\"text/css\">\n        * { box-sizing: border-box; }\n        body {\n"
        "            background-color: #f9f9f9;\n",
        "            font-family: Arial, \"Liberation Sans\", Arimo, Helvetica, sans-serif;\n",
        "            justify-content: center;\n        }\n        .container {\n",
        "            box-shadow: 0 1px 2px rgba(0, 0, 0, 0.05);\n        }\n",
        "        tr:nth-child(even) { background-color: #fcfcfc; }\n"
        "        tr:hover td { background-color: #f5f5f5; }\n"
        "        th:nth-child(1), td:nth-child(1) { text-align: center; width: 45px; color: #595959; "
        "font-weight: "
        "bold; }\n",
        "        th:nth-child(4), td:nth-child(4) { text-align: right; width: 90px; font-variant-numeric: "
        "tabular-nums; font-weight: bold; color: #444444; }\n",
        "        }\n    </style>\n</head>\n<body>\n\n"
        "<main class=\"container\">\n    <h1>プレイ回数ランキング</h1>\n    <table>\n        <thead>\n"
        "            <tr>\n                <th>順位</th>\n                <th>難易度</th>\n"
        "                <th>タイトル</th>\n" +
            std::string(kTbodyOpening) + row(1, "", "Unknown Song", 3) + kTail,
    };
    for (const std::string& fragment : fragments)
        EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
    // rfind() with position 0 can match only at the very start, so this is a "starts with" test
    // that does not scan the page.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    // Text mode on Windows would put a carriage return before each newline, so this keeps the
    // page's bytes the same on every platform.
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST_F(RankingTest, ListsAtMostFiftyChartsMostPlayedFirst) {
    const BeatorajaInstall install;
    // One transaction around the 55 inserts spares SQLite a separate commit for each of them.
    std::string scores = "BEGIN;";
    // Chart n gets 2n plays, so the counts run from 2 to 110 without ties and are inserted least
    // played first. The top fifty are 110 down to 12; charts 1 to 5, with 2 to 10 plays, drop out.
    for (int chart = 1; chart <= 55; ++chart) scores += scoreSql(fakeHash(chart), chart * 2);
    runSql(install.scoreDb, scores + "COMMIT;");
    ASSERT_FALSE(writeRanking(install.scoreDb, install.songData, {}));
    const std::string body = bodyOf(readFileBytes("playcount.html"));
    // bodyOf() has already cut off the heading row, so the count covers chart rows alone.
    EXPECT_EQ(countOf(body, "            <tr>\n"), 50u);
    EXPECT_EQ(body.rfind(row(1, "", "Unknown Song", 110), 0), 0u);
    // Row 50 directly before the tail shows that the list ends there.
    EXPECT_NE(body.find(row(50, "", "Unknown Song", 12) + kTail), std::string::npos);
}

TEST_F(RankingTest, TiedCountsShareARankAndCountsHaveThousandsSeparators) {
    const BeatorajaInstall install;
    // The counts 1234, 20, 20, 10, 10, 3 give the ranks 1, 2, 2, 4, 4, 6: a tie shares the rank of
    // its first row, and the next lower count continues at its position in the list. Tied rows
    // have identical text here, so their order among themselves is not tested.
    runSql(install.scoreDb, scoreSql(fakeHash(1), 1234) + scoreSql(fakeHash(2), 20) + scoreSql(fakeHash(3), 20) +
                                scoreSql(fakeHash(4), 10) + scoreSql(fakeHash(5), 10) + scoreSql(fakeHash(6), 3));
    ASSERT_FALSE(writeRanking(install.scoreDb, install.songData, {}));
    EXPECT_EQ(bodyOf(readFileBytes("playcount.html")),
              row(1, "", "Unknown Song", 1234) + row(2, "", "Unknown Song", 20) + row(2, "", "Unknown Song", 20) +
                  row(4, "", "Unknown Song", 10) + row(4, "", "Unknown Song", 10) + row(6, "", "Unknown Song", 3) +
                  kTail);
}

TEST_F(RankingTest, AnEmptyRankingSucceedsWithoutTouchingTheOlderPage) {
    const BeatorajaInstall install;
    writeFileBytes("playcount.html", "older");
    // Having nothing to list counts as success, and the page of an earlier run stays as it was.
    EXPECT_FALSE(writeRanking(install.scoreDb, install.songData, {}));
    EXPECT_EQ(readFileBytes("playcount.html"), "older");
}

TEST_F(RankingTest, AMissingDatabaseFailsAsAMissingFile) {
    const BeatorajaInstall install;
    // score.db is still there; the absence of one of the two files is enough for the failure, and
    // the log line names both.
    std::filesystem::remove(install.songData);
    CapturedLog log;
    const FetchStatus status = writeRanking(install.scoreDb, install.songData, {});
    EXPECT_EQ(status, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(log.contains("[ERROR] score.db or songdata.db not found.\n"));
    EXPECT_FALSE(std::filesystem::exists("playcount.html"));
}

TEST_F(RankingTest, APageThatCannotBeWrittenFailsAndLeavesTheOlderOneAlone) {
    const BeatorajaInstall install;
    runSql(install.scoreDb, scoreSql(fakeHash(1), 3));
    // A folder under the page's name blocks the write for any user, whereas file permissions would
    // not stop an administrator.
    std::filesystem::create_directory("playcount.html");
    CapturedLog log;
    EXPECT_EQ(writeRanking(install.scoreDb, install.songData, {}), std::errc::io_error);
    EXPECT_TRUE(log.contains("[ERROR] Failed to open playcount.html for writing.\n"));
    EXPECT_TRUE(std::filesystem::is_directory("playcount.html"));
    // A failed write must not leave its temporary file behind either.
    EXPECT_FALSE(std::filesystem::exists("playcount.html.tmp"));
}

TEST_F(RankingTest, BeatorajaScoreDatabaseThatCannotBeOpenedFails) {
    const BeatorajaInstall install;
    std::filesystem::remove(install.scoreDb);
    // A folder passes an existence test but cannot be opened as a database. That separates this
    // case, io_error, from a missing file, which gives no_such_file_or_directory.
    std::filesystem::create_directory(install.scoreDb);
    CapturedLog log;
    EXPECT_EQ(writeRanking(install.scoreDb, install.songData, {}), std::errc::io_error);
    EXPECT_TRUE(log.contains("[ERROR] Failed to open score.db: "));

    // Calls the reader directly to see the failure before the writer logs it: the status and the
    // message travel together in the returned value.
    const Expected<std::vector<RankingEntry>> read = playerBackend(backend).readPlaycounts(install.scoreDb);
    ASSERT_FALSE(read.hasValue());
    EXPECT_EQ(read.failure().status, std::errc::io_error);
    EXPECT_TRUE(read.failure().detail.starts_with("Failed to open score.db: ")) << read.failure().detail;
}

// Repeats the ranking checks for BMZ, whose scores and song library lie in separate databases and
// whose page has its own name, playcount_bmz.html.
class BmzRankingTest : public RankingTest {
protected:
    void SetUp() override {
        RankingTest::SetUp();
        backend = Backend::BMZ;
        // SQLite creates a missing database file but not the folders above it, so this comes
        // before the first runSql().
        std::filesystem::create_directories(kProfile);
        // BMZ keeps one best score per chart and long-note policy.
        runSql(kScoreDb, std::string(kBmzScoreSchema) +
                             "DROP TABLE score_best;"
                             "CREATE TABLE score_best (chart_sha256 TEXT NOT NULL, ln_policy TEXT NOT NULL, "
                             "play_count INTEGER NOT NULL, PRIMARY KEY (chart_sha256, ln_policy));");
        // The library starts with its tables and no rows; tests that need titles or levels add
        // them.
        runSql(kLibrary, kBmzLibrarySchema);
    }

    // The count is 64 bits wide so that a test can store INT64_MAX. The policy is placed between
    // the quotes as it is and so must not contain a quote itself.
    static std::string bestSql(const std::string& chart, const char* lnPolicy, std::int64_t count) {
        return "INSERT INTO score_best VALUES (" + sqlText(chart) + ", '" + lnPolicy + "', " +
               std::to_string(count) + ");";
    }

    // These paths are relative to the working folder. The parent of kScoreDb has to stay equal to
    // kProfile, because writeRanking() passes that parent on as the profile.
    static constexpr const char* kProfile = "bmz/data/profiles/main";
    static constexpr const char* kScoreDb = "bmz/data/profiles/main/score.db";
    static constexpr const char* kLibrary = "bmz/data/library.db";
};

TEST_F(BmzRankingTest, SumsTheRowsOfEachChartAndClampsTheSum) {
    const std::string a = fakeHash(1), b = fakeHash(2), c = fakeHash(3);
    const std::string huge = fakeHash(4);
    // Two counts whose sum is beyond 64 bits cap that chart, not the whole ranking.
    runSql(kScoreDb, bestSql(a, "Ln", 4) + bestSql(a, "Cn", 5) + bestSql(a, "Hcn", 3) +
                         bestSql(b, "Ln", 2147483000) + bestSql(b, "Cn", 2000) + bestSql(c, "Ln", 1) +
                         bestSql(huge, "Ln", INT64_MAX) + bestSql(huge, "Cn", INT64_MAX) + bestSql(c, "Cn", -5));
    // Reads without writing a page, so the numbers can be compared before any formatting.
    Expected<std::vector<RankingEntry>> read = readBmzPlaycounts(kScoreDb);
    ASSERT_TRUE(read.hasValue());
    std::vector<RankingEntry>& ranking = *read;
    // Each row is limited to 0..2147483647 before summing, and the sum is limited again. The chart
    // called huge sums to 4294967294 and b to 2147485000; both end at 2147483647, yet huge stays
    // first because the order follows the sums before the second limit.
    ASSERT_EQ(ranking.size(), 4u);
    EXPECT_EQ(ranking[0].chartHash, huge);
    EXPECT_EQ(ranking[0].playCount, 2147483647);
    // With huge removed, the indexes below start at b.
    ranking.erase(ranking.begin());
    EXPECT_EQ(ranking[0].chartHash, b);
    EXPECT_EQ(ranking[0].playCount, 2147483647);
    EXPECT_EQ(ranking[1].chartHash, a);
    // 4 + 5 + 3 from three long-note policies.
    EXPECT_EQ(ranking[1].playCount, 12);
    // Chart c has 1 and -5. The negative count is raised to 0 before the sum, so 1 remains instead
    // of -4.
    EXPECT_EQ(ranking[2].playCount, 1);
}

TEST_F(BmzRankingTest, NamesChartsFromTheLibraryWithTheLevelsOfTheChosenTables) {
    const std::string a = fakeHash(1), b = fakeHash(2), gone = fakeHash(3);
    runSql(kScoreDb, bestSql(a, "Ln", 9) + bestSql(b, "Ln", 7) + bestSql(gone, "Ln", 3));
    // The library holds "AAAA" while the table entries say 'aaaa', so the match must ignore case.
    // The entries have no SHA-256, which leaves the MD5 as the link. A level is the table's symbol
    // followed by the entry's level: '★' and '12' give "★12", 'sl' and '0' give "sl0".
    runSql(kLibrary, bmzChartSql(a, "AAAA", "天空 & 夜明け", "[MX]", 1000, 120000) +
                         bmzChartSql(b, "bbbb", "<b>", "", 800, 90000) +
                         "INSERT INTO difficulty_tables VALUES (1, 'Insane', '★', 'https://insane'),"
                         " (2, 'Satellite', 'sl', 'https://sl');"
                         "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES"
                         " (1, 'aaaa', '', '12'), (2, 'aaaa', '', '3'), (2, 'bbbb', '', '0');");
    // For BMZ the second value is the table's URL as stored in difficulty_tables, where the
    // beatoraja tests give the path of a .bmt file.
    const std::vector<DifficultyTable> tables{{"Insane", "https://insane"}, {"Satellite", "https://sl"}};
    EXPECT_FALSE(writeRanking(kScoreDb, kLibrary, tables));
    EXPECT_EQ(bodyOf(readFileBytes("playcount_bmz.html")), row(1, "★12, sl3", "天空 &amp; 夜明け [MX]", 9) +
                                                               row(2, "sl0", "&lt;b&gt;", 7) +
                                                               row(3, "", "Unknown Song", 3) + kTail);
    EXPECT_FALSE(std::filesystem::exists("playcount.html"));
}

TEST_F(BmzRankingTest, AProfileWithoutBestScoresFails) {
    runSql(kScoreDb, "DROP TABLE score_best;");
    CapturedLog log;
    EXPECT_EQ(writeRanking(kScoreDb, kLibrary, {}), std::errc::io_error);
    // The logged text contains the whole query, so any change to its wording has to be repeated
    // here.
    EXPECT_TRUE(log.contains(
        "[ERROR] SQL prepare error: no such table: score_best\n  SQL: SELECT chart_sha256, "
        "SUM(MIN(MAX(play_count, 0), 2147483647)) AS pc FROM score_best GROUP BY chart_sha256 ORDER BY pc DESC "
        "LIMIT ?1;\n"));
    EXPECT_FALSE(std::filesystem::exists("playcount_bmz.html"));
}

TEST_F(BmzRankingTest, ALibraryThatCannotBeReadFailsBeforeAnythingIsWritten) {
    runSql(kScoreDb, bestSql(fakeHash(1), "Ln", 9));
    // SQLite reads a file's header when it first needs the contents, so such a file can fail at
    // the first statement and not at opening. The scores are readable and hold a row, which leaves
    // the library as the cause.
    writeFileBytes(kLibrary, "not a database, only text that SQLite refuses to read as one");
    EXPECT_EQ(writeRanking(kScoreDb, kLibrary, {}), std::errc::io_error);
    EXPECT_FALSE(std::filesystem::exists("playcount_bmz.html"));
}

}  // namespace
