/*
 * Checks how difficulty tables are listed and how a player's best results are joined to them.
 * Three steps work on one vector of TableListing: readBmzTableListings builds levels and charts
 * from the table entries in library.db, readBmzListedSongs completes hashes, titles and note
 * counts from the charts there, and readBmzStandings adds the best results from score.db. Their
 * order matters, because plays are stored by SHA-256 while an entry may give only an MD5, which
 * the second step has to resolve first. Failures come back as a status or as a warning, and the
 * tests compare these along with the listings.
 */
#include "sources/bmz/clear_standings.h"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/warnings.h"
#include "sources/bmz/difficulty_tables.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

// One repeated character gives a hash of the right length that is easy to tell apart.
// sha256Of('a') and md5Of('a') belong together only where a chart row pairs them.
std::string sha256Of(char digit) { return std::string(64, digit); }
std::string md5Of(char digit) { return std::string(32, digit); }

// Values are pasted between quotes, so they must hold no single quote. An empty title becomes NULL
// while an empty hash stays an empty string, and the entry goes to table 1.
std::string entrySql(const std::string& level, const std::string& md5, const std::string& sha256,
                     const std::string& title) {
    return "INSERT INTO difficulty_table_entries (table_id, level, md5, sha256, title) VALUES (1, '" + level +
           "', '" + md5 + "', '" + sha256 + "', " + (title.empty() ? "NULL" : "'" + title + "'") + ");";
}

std::vector<std::string> labelsOf(const TableListing& listing) {
    std::vector<std::string> labels;
    for (const ListedLevel& level : listing.levels) labels.push_back(level.label);
    return labels;
}

class BmzClearStandingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        runSql("score.db", kBmzScoreSchema);
        // The symbol sl of table 1 becomes the front of its level labels, so level 2 shows as sl2.
        // No test gives table 2 an entry; it stands for the empty table.
        runSql("library.db", std::string(kBmzLibrarySchema) +
                                 "INSERT INTO difficulty_tables VALUES (1, 'Satellite', 'sl', 'https://sl'),"
                                 " (2, 'Empty', 'e', 'https://empty');");
    }

    void addPlay(const BmzPlay& play) { runSql("score.db", bmzPlaySql(play)); }

    // The name given here is the one listed, even though the library calls the same table
    // Satellite, so the two are matched by address and not by name.
    std::vector<TableListing> listings(std::vector<DifficultyTable> tables = {{"衛星", "https://sl"}}) {
        return readBmzTableListings(tables, "library.db");
    }

    ScopedWorkingFolder folder;
    CapturedLog log;
};

// What the clear status reads for the listings: the library's charts, then the player's plays.
FetchStatus readListedSongsAndStandings(std::vector<TableListing>& read) {
    // A status is true when it holds a failure, so a failed read of the library ends here and
    // score.db is left alone.
    if (const FetchStatus status = readBmzListedSongs("library.db", read)) return status;
    return readBmzStandings("score.db", read);
}

}  // namespace

// Levels sort by number where they are one, then the rest, with numbers inside text compared as
// numbers: x2 comes before x10. The rows are inserted in another order, and plain text order would
// put 10 before 2, so neither would pass.
TEST_F(BmzClearStandingsTest, LevelsComeInNaturalOrderWithEachChartOncePerLevel) {
    // Level 2 gets three entries but two charts, since b is named twice, once in capitals. The MD5
    // of a stands at levels 2 and 10 and is kept at both, because repeats are dropped within a
    // level only. Levels 98 and 99 have just entries without a hash, NULL or empty, and so do not
    // appear at all.
    runSql(
        "library.db",
        bmzChartSql(sha256Of('b'), md5Of('b'), "B", "", 500, 1) +
            entrySql("10", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "", "A") +
            entrySql("2", "", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", "B") +
            entrySql("?", md5Of('c'), "", "") + entrySql("2", md5Of('a'), "", "A again") +
            entrySql("2", "", sha256Of('b'), "B again") + entrySql("x10", md5Of('d'), "", "D") +
            entrySql("x2", md5Of('e'), "", "E") + entrySql("0.5", md5Of('f'), "", "F") +
            entrySql("-1", md5Of('9'), "", "G") + entrySql("99", "", "", "no hash") +
            "INSERT INTO difficulty_table_entries (table_id, level, title) VALUES (1, '98', 'NULL hashes');");

    auto read = listings({{"衛星", "https://sl"}, {"Empty", "https://empty"}});
    // An entry by SHA-256 alone is known as a repeat once the song data gives its MD5.
    ASSERT_FALSE(readBmzListedSongs("library.db", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "衛星");
    EXPECT_TRUE(read[0].readable);
    EXPECT_EQ(labelsOf(read[0]),
              (std::vector<std::string>{"sl-1", "sl0.5", "sl2", "sl10", "sl?", "slx2", "slx10"}));
    const std::vector<ListedChart>& two = read[0].levels[2].charts;
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].md5, md5Of('b'));
    EXPECT_EQ(two[0].sha256, sha256Of('b'));
    EXPECT_EQ(two[0].title, "B");
    EXPECT_EQ(two[1].md5, md5Of('a'));
    EXPECT_EQ(two[1].title, "A again");
    ASSERT_EQ(read[0].levels[3].charts.size(), 1u);
    EXPECT_EQ(read[0].levels[3].charts[0].md5, md5Of('a'));
    // The entry's title is NULL and is read as an empty string.
    EXPECT_EQ(read[0].levels[4].charts[0].title, "");
    EXPECT_TRUE(read[0].courses.empty());

    EXPECT_EQ(read[1].name, "Empty");
    EXPECT_TRUE(read[1].readable);
    EXPECT_TRUE(read[1].levels.empty());
    // A table without entries is still readable, but it is warned about. Comparing the whole list
    // also shows that the filled table gave no warning.
    EXPECT_EQ(takeWarnings(), (std::vector<std::string>{emptyBmzTableWarning("https://empty")}));
}

// Whatever the cause, each requested table stays in the result under its name, marked unreadable,
// and one warning names the file instead of one per table.
TEST_F(BmzClearStandingsTest, UnreadableLibraryListsEveryTableUnreadableWithOneWarning) {
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"missing", [] {}},
        {"not a database", [] { writeFileBytes("library.db", std::string(4096, 'x')); }},
        {"no entries table", [] { runSql("library.db", "CREATE TABLE charts (sha256 TEXT, md5 TEXT);"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file, which is why the "missing" case has nothing to do.
        std::filesystem::remove("library.db");
        c.make();
        const auto read = listings({{"衛星", "https://sl"}, {"Empty", "https://empty"}});
        ASSERT_EQ(read.size(), 2u);
        for (const TableListing& listing : read) {
            EXPECT_FALSE(listing.readable);
            EXPECT_TRUE(listing.levels.empty());
        }
        EXPECT_EQ(read[1].name, "Empty");
        EXPECT_EQ(takeWarnings(), (std::vector<std::string>{unreadableBmzTablesWarning("library.db")}));
    }
}

// Clear, bp and score are each taken from the best play for that field alone: Hard with 900 and bp
// 10, Easy with 1000 and bp 20, and Failed with 500 and bp 3 give Hard, bp 3 and score 1000. An
// unknown lamp text counts as NoPlay, but the play's bp and score still count.
TEST_F(BmzClearStandingsTest, BestOfTheCountedPlaysPerChart) {
    // A chart without a counted play keeps the default Standing, whether it was never played or
    // has only plays that are left out.
    const Standing never;
    struct Case {
        const char* name;
        std::vector<BmzPlay> plays;  // their chart is set per case
        // Given as clear, bp, score and notes, while a play lists its score before its bp, so a
        // play with 10, 90 is expected as 90, 10.
        Standing expected;
    } cases[] = {
        {"Failed", {{"", 1, "Failed", 10, 90}}, {Failed, 90, 10, -1}},
        {"AssistEasy", {{"", 1, "AssistEasy", 10, 90}}, {AssistEasy, 90, 10, -1}},
        {"LightAssistEasy", {{"", 1, "LightAssistEasy", 10, 90}}, {LightAssistEasy, 90, 10, -1}},
        {"Easy", {{"", 1, "Easy", 10, 90}}, {Easy, 90, 10, -1}},
        {"Normal", {{"", 1, "Normal", 10, 90}}, {Normal, 90, 10, -1}},
        {"Hard", {{"", 1, "Hard", 10, 90}}, {Hard, 90, 10, -1}},
        {"ExHard", {{"", 1, "ExHard", 10, 90}}, {ExHard, 90, 10, -1}},
        {"FullCombo", {{"", 1, "FullCombo", 10, 0}}, {FullCombo, 0, 10, -1}},
        {"Perfect", {{"", 1, "Perfect", 10, 0}}, {Perfect, 0, 10, -1}},
        {"Max", {{"", 1, "Max", 10, 0}}, {Max, 0, 10, -1}},
        {"unknown lamp text", {{"", 1, "hard", 10, 90}}, {NoPlay, 90, 10, -1}},
        {"best of each from different plays",
         {{"", 1, "Hard", 900, 10}, {"", 2, "Easy", 1000, 20}, {"", 3, "Failed", 500, 3}},
         {Hard, 3, 1000, -1}},
        {"autoplay, other sources and double play left out",
         {{"", 1, "Easy", 100, 50},
          {"", 2, "Max", 2000, 0, "Failed", -1, -1, "Off", "Local", 1},
          {"", 3, "Max", 2000, 0, "Failed", -1, -1, "Off", "Ir"},
          {"", 4, "Max", 2000, 0, "Failed", -1, -1, "Flip"}},
         {Easy, 50, 100, -1}},
        {"only plays left out", {{"", 1, "Max", 2000, 0, "Failed", -1, -1, "Off", "Local", 1}}, never},
        {"never played", {}, never},
    };
    std::vector<TableListing> read(1);
    read[0].levels.resize(1);
    // The cases share one score.db and are read in a single call, so each needs a chart of its
    // own. The 15 cases use the letters a to o, which need not be hex digits because hashes are
    // only compared as text.
    char digit = 'a';
    for (Case& c : cases) {
        read[0].levels[0].charts.push_back({"", sha256Of(digit), c.name, {}});
        for (BmzPlay& each : c.plays) {
            each.chart = sha256Of(digit);
            addPlay(each);
        }
        digit = static_cast<char>(digit + 1);
    }

    ASSERT_EQ(readListedSongsAndStandings(read), fetchSuccess());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ListedChart& chart = read[0].levels[0].charts[i];
        EXPECT_EQ(chart.best.clear, cases[i].expected.clear);
        EXPECT_EQ(chart.best.bp, cases[i].expected.bp);
        EXPECT_EQ(chart.best.score, cases[i].expected.score);
        // These charts are not in library.db, so their note count stays unknown and the given
        // title is kept. Their plays are found all the same, since the SHA-256 is already set.
        EXPECT_EQ(chart.best.notes, -1);
        EXPECT_EQ(chart.title, cases[i].name);
    }
}

TEST_F(BmzClearStandingsTest, ChartsMatchByEitherHashWithTheSongDataTitleAndNotes) {
    runSql(
        "library.db",
        bmzChartSql(sha256Of('a'), md5Of('a'), "Alpha", "[SPA]", 1200, 1) +
            bmzChartSql(sha256Of('b'), md5Of('b'), "Beta", "", 800, 1) +
            // The library keeping an MD5 in capitals still names the chart.
            bmzChartSql(sha256Of('d'), "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", "Delta", "", 600, 1) +
            entrySql("2", md5Of('d'), "", "table D") +
            entrySql("1", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "", "table A") +
            entrySql("1", "", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", "table B") +
            entrySql("1", md5Of('c'), "", "not in the library") + entrySql("2", md5Of('a'), "", "A"));
    addPlay({sha256Of('a'), 1, "Hard", 1500, 12});
    addPlay({sha256Of('b'), 1, "Easy", 700, 40});
    // c gets a play so that NoPlay further down means that the play could not be matched, not that
    // there was none.
    addPlay({sha256Of('c'), 1, "Max", 2000, 0});

    auto read = listings();
    ASSERT_EQ(readListedSongsAndStandings(read), fetchSuccess());
    ASSERT_EQ(labelsOf(read[0]), (std::vector<std::string>{"sl1", "sl2"}));
    const std::vector<ListedChart>& one = read[0].levels[0].charts;
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0].sha256, sha256Of('a'));
    // Title and subtitle are joined by a space, and this name replaces the one from the table
    // entry. Beta has an empty subtitle and gets no trailing space.
    EXPECT_EQ(one[0].title, "Alpha [SPA]");
    EXPECT_EQ(one[0].best.clear, Hard);
    EXPECT_EQ(one[0].best.notes, 1200);
    EXPECT_EQ(one[1].md5, md5Of('b'));
    EXPECT_EQ(one[1].title, "Beta");
    EXPECT_EQ(one[1].best.bp, 40);
    EXPECT_EQ(one[1].best.notes, 800);
    // Known by MD5 alone and missing from the song data: its plays cannot be told.
    EXPECT_EQ(one[2].sha256, "");
    EXPECT_EQ(one[2].title, "not in the library");
    EXPECT_EQ(one[2].best.clear, NoPlay);
    EXPECT_EQ(one[2].best.notes, -1);
    const ListedChart& delta = read[0].levels[1].charts.at(0);
    EXPECT_EQ(delta.sha256, sha256Of('d'));
    EXPECT_EQ(delta.title, "Delta");
    // The same chart listed at a second level gets the same title and result there.
    const ListedChart& again = read[0].levels[1].charts.at(1);
    EXPECT_EQ(again.best.score, 1500);
    EXPECT_EQ(again.title, "Alpha [SPA]");
}

// A missing file is reported as ENOENT and one that cannot be queried as EIO. The listing keeps
// its NoPlay, and no file may appear, although a plain SQLite open would create a missing one.
TEST_F(BmzClearStandingsTest, MissingOrUnreadableDatabaseFailsAndCreatesNothing) {
    struct Case {
        const char* name;
        std::function<void()> make;
        int code;
    } cases[] = {
        {"score.db missing", [] { std::filesystem::remove("score.db"); }, ENOENT},
        {"library.db missing", [] { std::filesystem::remove("library.db"); }, ENOENT},
        {"score.db not a database", [] { writeFileBytes("score.db", std::string(4096, 'x')); }, EIO},
        {"library.db without charts", [] { writeFileBytes("library.db", ""); }, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both databases are rebuilt before each case makes its one change, so no case inherits
        // the damage of the one before.
        std::filesystem::remove("score.db");
        std::filesystem::remove("library.db");
        runSql("score.db", kBmzScoreSchema);
        runSql("library.db", kBmzLibrarySchema);
        // An empty file is a valid SQLite database without tables, so the last case fails on the
        // missing charts table and not on the file format.
        c.make();
        // Listed after the change, so a removed database that came back would show up as a
        // difference.
        const std::vector<std::string> before = filesIn(".");
        std::vector<TableListing> read(1);
        read[0].levels.push_back({"sl1", {{md5Of('a'), sha256Of('a'), "A", {}}}});
        EXPECT_EQ(readListedSongsAndStandings(read), fetchFailure(c.code));
        EXPECT_EQ(read[0].levels[0].charts[0].best.clear, NoPlay);
        EXPECT_EQ(filesIn("."), before);
    }
}
