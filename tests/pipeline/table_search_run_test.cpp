/*
 * Drives the table search as the settings page does and checks what reaches the user: the found
 * tables, the lines and status of a fake page, the message boxes and the log. Reload and browse
 * first settle which folder to search, from the edit field or the folder picker, and then hand
 * over to the same search. That search replaces the caller's list and the page's lines, and may
 * write course.dat, the course cache, in the working folder. The first fixture searches
 * beatoraja's .bmt files; a derived one switches to BMZ, whose tables come from library.db.
 */
#include "pipeline/table_search_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "os/utf8_path.h"
#include "support/captured_log.h"
#include "support/path_text.h"
#include "support/fixtures.h"
#include "support/recording_platform.h"
#include "support/system_fixtures.h"
#include "support/working_folder.h"
#include "tables/bmz_library.h"
#include "tables/course_cache.h"
#include "tables/fake_search_page.h"

namespace {

// The search starts from the player's folder and goes up two levels to the installation:
// beatoraja/player/player1 leads to beatoraja/table.
constexpr const char* kPlayerFolder = "beatoraja/player/player1";
// BMZ's library is also found two levels up: bmz/data/profiles/main leads to bmz/data/library.db.
constexpr const char* kProfileFolder = "bmz/data/profiles/main";
constexpr const char* kSearching = "難易度表を検索しています…";
constexpr const char* kDone = "難易度表の検索が完了しました";
constexpr const char* kNoneFound = "難易度表が見つかりませんでした";
// Ends with the colon because the box continues with the file name, and with the reason on an
// indented line below it.
constexpr const char* kUnreadable = "難易度表を読み込めませんでした(一覧に表示されません): ";

// Both arguments go into the JSON unescaped. courses must be a whole JSON array; the default is an
// empty one.
std::string tableJson(const std::string& name, const std::string& courses = "[]") {
    return "{\n\"name\": \"" + name + "\",\n\"folder\": [],\n\"course\": " + courses + "\n}";
}

// md5s is the inside of the hash array, such as {"md5":"aa"},{"md5":"bb"}. An empty text gives a
// course without charts.
std::string course(const std::string& name, const std::string& md5s) {
    return "{\"name\": \"" + name + "\", \"hash\": [" + md5s + "]}";
}

// The search follows the directory's own order, which is unspecified, so lists of names are sorted
// before they are compared. The argument is a copy, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The ".bmt" files of `folder` in the order the search meets them.
std::vector<std::string> listingOrder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The standard leaves this order open, so a test that depends on it has to read it here
    // instead of assuming names come alphabetically.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(os::utf8FromPath(entry.path().filename()));
    return names;
}

// Sets up a fake page, recorded message boxes and a captured log for a beatoraja search. The page
// and the found list both start with a stale entry, so a search that merely added its results
// would be noticed. No table folder exists until a test writes a file into it.
class TableSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        page.lines = {"stale"};
        page.storedFolder = kPlayerFolder;
    }

    void writeTable(const std::string& fileName, const std::string& bytes) {
        writeFileBytes(std::filesystem::path("beatoraja/table") / fileName, bytes);
    }

    std::vector<std::string> foundNames() const {
        std::vector<std::string> names;
        for (const DifficultyTable& table : found) names.push_back(table.name);
        return names;
    }

    // The text of the first box only, so tests that care about the number check it separately.
    // Without a box it gives an empty text, since front() on an empty vector is undefined.
    std::string boxText() const {
        return platform.boxes.empty() ? std::string() : platform.boxes.front().text;
    }

    ScopedWorkingFolder folder;
    RecordingPlatform platform;
    CapturedLog log;
    FakeSearchPage page;
    // A member rather than a constant, because the BMZ fixture replaces it in its own SetUp.
    Backend backend = Backend::beatoraja;
    std::vector<DifficultyTable> found = {{"stale", "stale.bmt"}};
};

}  // namespace

// Three of the seven entries count: the extension must be exactly ".bmt" in lower case, subfolders
// are not entered, and a folder with a matching name is no table. Two files with the same table
// name both stay in the list.
TEST_F(TableSearchTest, ListsEveryNamedBmtFileDirectlyInTheTableFolder) {
    writeTable("a1b2.bmt", gzipBytes(tableJson("Satellite")));
    writeTable("c3d4.bmt", gzipBytes(tableJson("発狂BMS難易度表")));
    writeTable("same-name.bmt", gzipBytes(tableJson("Satellite")));
    writeTable("upper.BMT", gzipBytes(tableJson("upper case extension")));
    writeTable("plain.json", tableJson("uncompressed json"));
    writeTable("nested/inner.bmt", gzipBytes(tableJson("in a subfolder")));
    std::filesystem::create_directory("beatoraja/table/folder.bmt");

    reloadTables(page, playerBackend(backend), found);

    EXPECT_EQ(sorted(foundNames()), (std::vector<std::string>{"Satellite", "Satellite", "発狂BMS難易度表"}));
    EXPECT_EQ(sorted(page.lines), sorted(foundNames()));
    // Paths are compared with forward slashes, so the expectation holds whatever separator the
    // platform writes.
    const std::vector<DifficultyTable> written = withSlashes(found);
    EXPECT_NE(std::find(written.begin(), written.end(), DifficultyTable{"発狂BMS難易度表", "beatoraja/table/c3d4.bmt"}),
              written.end());
    EXPECT_EQ(page.clearCount, 1);
    EXPECT_EQ(page.statusTexts, (std::vector<std::string>{kSearching, kDone}));
    // Redrawing is switched off while the list is filled and on again afterwards.
    EXPECT_EQ(page.redrawCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(log.text(),
              "[INFO] player_path: beatoraja/player/player1\n[INFO] table_path: beatoraja/table\n");
    // The tables contain no courses, so no cache is written.
    EXPECT_FALSE(std::filesystem::exists("course.dat"));
}

// A file can fail at decompression, at JSON parsing or at the missing name. Each failure leaves
// the table out, ends the search with the status for nothing found, and shows one box with the
// file name and the reason.
TEST_F(TableSearchTest, UnreadableTableFilesAreLeftOutWithTheirReason) {
    const std::string whole = gzipBytes(tableJson("Satellite"));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
        // zlib's own code, logged only when inflating fails: -3 is a data error, for bytes that
        // are not a gzip stream, and -5 a buffer error, for input that ends too early, as in the
        // truncated and the empty file.
        const char* zlibLog;
    } cases[] = {
        {"plain JSON", tableJson("Satellite"), "inflate failed", "[Error] Inflate failed: -3\n"},
        {"truncated gzip", whole.substr(0, whole.size() - 10), "inflate failed",
         "[Error] Inflate failed: -5\n"},
        {"empty file", "", "inflate failed", "[Error] Inflate failed: -5\n"},
        {"gzip of invalid JSON", gzipBytes("{\"name\": \"Satellite\", \"folder\": [}"), "JSON parse error",
         ""},
        {"root without name", gzipBytes("{\"folder\": []}"),
         "NO_SUCH_FIELD: The JSON field referenced does not exist in this object.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's folder so that bad.bmt is the only table there is.
        std::filesystem::remove_all("beatoraja");
        writeTable("bad.bmt", c.bytes);
        platform.boxes.clear();
        // The log keeps growing over the cases, so its length now marks where this case's text
        // begins.
        const std::string logBefore = log.text();

        searchTables(page, playerBackend(backend), kPlayerFolder, SearchButton::Reload, found);

        EXPECT_TRUE(found.empty());
        EXPECT_TRUE(page.lines.empty());
        EXPECT_EQ(page.status(), kNoneFound);
        EXPECT_EQ(log.text().substr(logBefore.size()),
                  std::string(
                      "[INFO] player_path: beatoraja/player/player1\n[INFO] table_path: beatoraja/table\n") +
                      c.zlibLog + "[ERROR] An exception occurred while loading the difficulty table: " +
                      c.reason + "\n" + "[beatoraja/table] に .bmtファイルがあるか確認してください\n");
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(boxText(), std::string(kTableSearchWarningsHeading) + "・" + kUnreadable + "bad.bmt\n  " +
                                 c.reason + "\n\n");
    }
}

// JSON does not allow raw control characters inside strings, yet such a table must still be
// listed. Each of these bytes becomes a space: "Stella" followed by two of them is listed as
// "Stella" with two spaces.
TEST_F(TableSearchTest, RawControlBytesInATableDoNotStopItFromBeingListed) {
    writeTable("ctrl.bmt",
               gzipBytes("{\"name\": \"Stella\x01\x02\",\n\"folder\": [{\"name\": \"st0\", \"songs\": "
                         "[{\"title\": \"bell\x07\", \"md5\": \"aa\"}]}]}"));
    searchTables(page, playerBackend(backend), kPlayerFolder, SearchButton::Reload, found);
    EXPECT_EQ(foundNames(), (std::vector<std::string>{"Stella  "}));
    EXPECT_TRUE(platform.boxes.empty());
}

// The picked folder replaces the stored one and is the one searched. Browsing also logs the path
// of a table that fails to load, a line the reload cases above do not produce.
TEST_F(TableSearchTest, BrowseLetsTheUserPickTheFolderAndLogsFailingTablePaths) {
    // A folder without any tables, so finding one proves that the picker's answer was used.
    page.storedFolder = "somewhere/else/entirely";
    platform.nextFolder = std::filesystem::path(kPlayerFolder);
    writeTable("bad.bmt", "not gzip");
    writeTable("good.bmt", gzipBytes(tableJson("Overjoy")));

    browseTables(page, playerBackend(backend), found);

    EXPECT_EQ(platform.pickerTitles, (std::vector<std::string>{"フォルダを選択してください"}));
    EXPECT_EQ(page.storedFolder, kPlayerFolder);
    // The page is refreshed once for the new folder; after a cancelled picker, in the next test,
    // it is not.
    EXPECT_EQ(page.refreshCount, 1);
    EXPECT_EQ(foundNames(), (std::vector<std::string>{"Overjoy"}));
    EXPECT_TRUE(
        log.contains("[ERROR] An exception occurred while loading the difficulty table: inflate failed\n"
                     "[ERROR] table name: beatoraja/table/bad.bmt\n"))
        << log.text();
    EXPECT_EQ(boxText(), std::string(kTableSearchWarningsHeading) + "・" + kUnreadable +
                             "bad.bmt\n  inflate failed\n\n");
}

// No folder is queued for the picker, which counts as cancelling. The stored folder stays and is
// still searched.
TEST_F(TableSearchTest, CancelledPickerSearchesTheStoredFolder) {
    writeTable("good.bmt", gzipBytes(tableJson("Overjoy")));
    browseTables(page, playerBackend(backend), found);
    EXPECT_EQ(page.storedFolder, kPlayerFolder);
    EXPECT_EQ(page.refreshCount, 0);
    EXPECT_EQ(foundNames(), (std::vector<std::string>{"Overjoy"}));
}

// Text typed into the folder field wins over the stored folder, and its trimmed form is stored in
// turn. A field with nothing but white space leaves the stored folder in force.
TEST_F(TableSearchTest, ReloadTakesTheTrimmedFolderEditUnlessItIsBlank) {
    writeTable("good.bmt", gzipBytes(tableJson("Overjoy")));
    struct Case {
        const char* name;
        const char* stored;
        const char* edit;
        const char* searched;
    } cases[] = {
        {"padded edit", "old/stored/folder", " \t beatoraja/player/player1 \r\n", kPlayerFolder},
        {"blank edit keeps the stored folder", kPlayerFolder, "  \t ", kPlayerFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.storedFolder = c.stored;
        page.editText = c.edit;
        reloadTables(page, playerBackend(backend), found);
        EXPECT_EQ(page.storedFolder, c.searched);
        EXPECT_EQ(foundNames(), (std::vector<std::string>{"Overjoy"}));
    }
    // Reloading never asks for a folder.
    EXPECT_TRUE(platform.pickerTitles.empty());
}

// Without a player folder there is no installation to go up to, so "table" is taken relative to
// the working folder.
TEST_F(TableSearchTest, EmptyPlayerFolderSearchesTheWorkingFoldersTableFolder) {
    writeFileBytes("table/t.bmt", gzipBytes(tableJson("Overjoy")));
    searchTables(page, playerBackend(backend), "", SearchButton::Reload, found);
    EXPECT_EQ(withSlashes(found), (std::vector<DifficultyTable>{{"Overjoy", "table/t.bmt"}}));
}

// Non-ASCII names must survive the way from the configuration file through the search into the
// list, the log and the box.
TEST_F(TableSearchTest, JapaneseTableFolderAndFileNamesAreFoundAndNamedInUtf8) {
    writeFileBytes("beatoraja/config_sys.json", "{\"tablepath\": \"難易度表\"}");
    // The conversion is needed because a narrow string given directly to a path is read in the
    // system's code page on Windows, not as UTF-8.
    writeFileBytes(os::pathFromUtf8("beatoraja/難易度表/発狂BMS難易度表.bmt"), gzipBytes(tableJson("発狂")));
    writeFileBytes(os::pathFromUtf8("beatoraja/難易度表/★壊れた表.bmt"), "not gzip");

    // Searches as browsing does, because that is when the failing file's path is logged, one of
    // the texts checked below.
    searchTables(page, playerBackend(backend), kPlayerFolder, SearchButton::Browse, found);

    const std::vector<DifficultyTable> expected = {{"発狂", "beatoraja/難易度表/発狂BMS難易度表.bmt"}};
    EXPECT_EQ(withSlashes(found), expected);
    // The text the search hands out names the file again when a run reads the table.
    EXPECT_EQ(withSlashes(playerBackend(backend).usableTables(found)), expected);
    EXPECT_TRUE(log.contains("[INFO] table_path: beatoraja/難易度表\n")) << log.text();
    EXPECT_TRUE(log.contains("[ERROR] table name: beatoraja/難易度表/★壊れた表.bmt\n")) << log.text();
    EXPECT_EQ(boxText(), std::string(kTableSearchWarningsHeading) + "・" + kUnreadable +
                             "★壊れた表.bmt\n  inflate failed\n\n");
}

// The configured folder replaces the default instead of adding to it, so the table left in the
// default folder must not appear. The relative path is resolved against the installation.
TEST_F(TableSearchTest, SearchesTheTableFolderTheInstallationsConfigurationNames) {
    writeTable("default.bmt", gzipBytes(tableJson("in the default folder")));
    writeFileBytes("beatoraja/cache/tables/moved.bmt", gzipBytes(tableJson("in the moved folder")));
    writeFileBytes("beatoraja/config_sys.json", "{\"tablepath\": \"cache/tables\"}");

    searchTables(page, playerBackend(backend), kPlayerFolder, SearchButton::Reload, found);

    EXPECT_EQ(withSlashes(found),
              (std::vector<DifficultyTable>{{"in the moved folder", "beatoraja/cache/tables/moved.bmt"}}));
    EXPECT_TRUE(log.contains("[INFO] table_path: beatoraja/cache/tables\n")) << log.text();
    EXPECT_EQ(page.status(), kDone);
}

TEST_F(TableSearchTest, MissingTableFolderIsAnInvalidPathAndKeepsTheCourseCache) {
    // The cache from an earlier search, which must survive a search that could not be carried out.
    writeFileBytes("course.dat", "old cache");
    writeFileBytes("beatoraja/player/table", "a file where the folder should be");
    struct Case {
        const char* name;
        const char* playerFolder;
    } cases[] = {
        {"no table folder", "elsewhere/player/player1"},
        {"table is a file", kPlayerFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that each case is checked for its own pair of calls.
        page.redrawCalls.clear();
        searchTables(page, playerBackend(backend), c.playerFolder, SearchButton::Reload, found);
        EXPECT_EQ(page.status(), "無効なパスが入力されました");
        // Redrawing is switched on again on the failing path too; otherwise the page would stay
        // frozen.
        EXPECT_EQ(page.redrawCalls, (std::vector<bool>{false, true}));
        EXPECT_TRUE(found.empty());
        EXPECT_TRUE(log.contains("[Error] A filesystem error occurred: ")) << log.text();
    }
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(readFileBytes("course.dat"), "old cache");
}

// Courses are keyed by the joined md5 values of their charts, so the same course in two tables is
// saved once, under the name met first. Here "aa" and "bb" give the key "aabb".
TEST_F(TableSearchTest, CoursesOfAllTablesAreCachedOnceEachFirstNameKept) {
    writeTable("one.bmt",
               gzipBytes(tableJson("One", "[" + course("初段 (one)", R"({"md5":"aa"},{"md5":"bb"})") + "," +
                                              course("empty", "") + "]")));
    writeTable("two.bmt",
               gzipBytes(tableJson("Two", "[" + course("初段 (two)", R"({"md5":"aa"},{"md5":"bb"})") + "]")));
    // A table without a name is left out of the list and reported, but its course is cached all
    // the same.
    writeTable("nameless.bmt",
               gzipBytes("{\"course\": [" + course("nameless table course", R"({"md5":"cc"})") + "]}"));
    const std::vector<std::string> order = listingOrder("beatoraja/table");
    // Which of the two names wins depends on the directory's order, so the expectation is taken
    // from the order actually found.
    const bool oneFirst =
        std::find(order.begin(), order.end(), "one.bmt") < std::find(order.begin(), order.end(), "two.bmt");

    searchTables(page, playerBackend(backend), kPlayerFolder, SearchButton::Reload, found);

    EXPECT_EQ(sorted(foundNames()), (std::vector<std::string>{"One", "Two"}));
    // Four courses go in and two are saved: the one without charts is skipped and the duplicate is
    // merged.
    EXPECT_TRUE(log.contains("[INFO] Saving 2 course items to binary cache...\n")) << log.text();
    CourseNameMap cached;
    readCourseCache(cached);
    EXPECT_EQ(cached, (CourseNameMap{{"aabb", oneFirst ? "初段 (one)" : "初段 (two)"},
                                     {"cc", "nameless table course"}}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    // rfind limited to position 0 asks whether the text starts with the heading. The single box is
    // about the nameless table.
    EXPECT_EQ(boxText().rfind(kTableSearchWarningsHeading, 0), 0u);
}

// Failing to write the cache is reported separately from unreadable tables, under a heading of its
// own.
TEST_F(TableSearchTest, CourseCacheProblemsAreShownUnderTheirOwnHeading) {
    // Skipped where a file size limit cannot be set up, with the reason in the test's output.
    if (const auto missing = missingFixture(SystemFixture::FileSizeLimit)) GTEST_SKIP() << *missing;
    writeTable("one.bmt", gzipBytes(tableJson("One", "[" + course("初段", R"({"md5":"aa"})") + "]")));
    {
        // No file may grow while this object lives, so saving course.dat fails. The table is
        // written beforehand, and the block ends the limit before the checks.
        const FileSizeLimit full(0);
        searchTables(page, playerBackend(backend), kPlayerFolder, SearchButton::Reload, found);
    }
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(boxText().rfind(kCourseCacheWarningsHeading, 0), 0u) << boxText();
    // The failed save leaves no partial file behind that a later run could take for the cache.
    EXPECT_FALSE(std::filesystem::exists("course.dat"));
}

// Switches the same setup to BMZ after the base SetUp has run. It creates the data folder but no
// library.db, since SQLite can create a database file but not the folder around it, and some tests
// need the library to be missing.
class BmzTableSearchTest : public TableSearchTest {
protected:
    void SetUp() override {
        TableSearchTest::SetUp();
        backend = Backend::BMZ;
        page.storedFolder = kProfileFolder;
        std::filesystem::create_directories("bmz/data");
    }
};

// Rows go in as 4, 2, 3, 1, 5 and come out as 2, 4, 5: sorted by id, without those whose URL is
// NULL or empty. A table without a name is listed under its URL, and the invalid byte in the last
// name becomes the UTF-8 replacement character.
TEST_F(BmzTableSearchTest, ListsTablesWithASourceUrlInIdOrder) {
    runSql(kLibraryDb,
           std::string(kLibrarySchema) +
               "INSERT INTO difficulty_tables VALUES (4, 'Satellite', 'sl', "
               "'https://stellabms.xyz/sl/header.json'),"
               " (2, '', '▼', 'https://example.org/ng/header.json'), (3, 'no url', 'x', NULL),"
               " (1, 'empty url', 'y', ''), (5, 'bad \xff text', 'z', 'https://example.org/bad');");
    // A beatoraja table beside it, to show that a BMZ search does not look at .bmt files.
    writeFileBytes("beatoraja/table/ignored.bmt", gzipBytes(tableJson("beatoraja table")));

    searchTables(page, playerBackend(backend), kProfileFolder, SearchButton::Reload, found);

    EXPECT_EQ(found,
              (std::vector<DifficultyTable>{
                  {"https://example.org/ng/header.json", "https://example.org/ng/header.json"},
                  {"Satellite", "https://stellabms.xyz/sl/header.json"},
                  {"bad \xEF\xBF\xBD text", "https://example.org/bad"}}));
    EXPECT_EQ(page.lines, foundNames());
    EXPECT_EQ(page.statusTexts, (std::vector<std::string>{kSearching, kDone}));
    EXPECT_EQ(page.redrawCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(log.text(), "[INFO] player_path: bmz/data/profiles/main\n[INFO] BMZ difficulty tables: 3\n");
    EXPECT_TRUE(platform.boxes.empty());
    // A BMZ search writes no course cache.
    EXPECT_FALSE(std::filesystem::exists("course.dat"));
}

// A readable library without rows is not an error: the status says that nothing was found, and no
// box appears.
TEST_F(BmzTableSearchTest, LibraryWithoutTablesFindsNone) {
    runSql(kLibraryDb, kLibrarySchema);
    searchTables(page, playerBackend(backend), kProfileFolder, SearchButton::Reload, found);
    EXPECT_EQ(page.status(), kNoneFound);
    EXPECT_TRUE(platform.boxes.empty());
}

// A missing library is told on the status line and in the log but not in a box. Without a profile
// folder, library.db is expected in the working folder itself.
TEST_F(BmzTableSearchTest, MissingLibraryIsReportedOnTheStatusLine) {
    struct Case {
        const char* name;
        const char* profileFolder;
        const char* path;
    } cases[] = {
        {"no library.db", kProfileFolder, "bmz/data/library.db"},
        {"no profile folder", "", "library.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string logBefore = log.text();
        searchTables(page, playerBackend(backend), c.profileFolder, SearchButton::Reload, found);
        EXPECT_EQ(page.status(), "library.db が見つかりません");
        EXPECT_EQ(log.text().substr(logBefore.size()), std::string("[INFO] player_path: ") + c.profileFolder +
                                                           "\n[ERROR] library.db not found: " + c.path +
                                                           "\n");
    }
    EXPECT_TRUE(platform.boxes.empty());
}

// Whatever makes the library unreadable, the user gets the same status and the same advice in a
// single box. The actual cause, as SQLite or the opening step gave it, goes to the log only.
TEST_F(BmzTableSearchTest, UnreadableLibraryAsksToCloseBmzAndListsNothing) {
    struct Case {
        const char* name;
        // A function for each case, because the broken libraries differ in kind: a file of junk, a
        // folder in the file's place, or a valid database without the needed column or table.
        std::function<void()> make;
        const char* logged;
    } cases[] = {
        {"not a database", [] { writeFileBytes(kLibraryDb, std::string(4096, 'x')); },
         "[ERROR] SQL prepare error: file is not a database\n"},
        {"a folder", [] { std::filesystem::create_directories(kLibraryDb); },
         "[ERROR] Failed to open DB: bmz/data/library.db\n"},
        {"no source_url column",
         [] { runSql(kLibraryDb, "CREATE TABLE difficulty_tables (id INTEGER PRIMARY KEY, name TEXT);"); },
         "[ERROR] SQL prepare error: no such column: source_url\n"},
        {"no difficulty_tables", [] { runSql(kLibraryDb, "CREATE TABLE charts (md5 TEXT);"); },
         "[ERROR] SQL prepare error: no such table: difficulty_tables\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from an empty data folder, since the previous case may have left a file or
        // a folder at the library's path.
        std::filesystem::remove_all("bmz");
        std::filesystem::create_directories("bmz/data");
        c.make();
        platform.boxes.clear();
        searchTables(page, playerBackend(backend), kProfileFolder, SearchButton::Reload, found);
        EXPECT_EQ(page.status(), "難易度表を読み込めませんでした");
        EXPECT_TRUE(found.empty());
        EXPECT_TRUE(page.lines.empty());
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(withSlashes(boxText()), std::string(kTableSearchWarningsHeading) +
                                              "・BMZの難易度表一覧(library.db)"
                                              "を読み込めませんでした。BMZを終了してから再読込してください。\n"
                                              "  bmz/data/library.db\n\n");
    }
}

// The row has a name and a source, so it would be listed if the library could be read. Only the
// lock held by another user of the database makes the search fail.
TEST_F(BmzTableSearchTest, LockedLibraryFailsAfterTheBusyTimeout) {
    runSql(kLibraryDb,
           std::string(kLibrarySchema) + "INSERT INTO difficulty_tables VALUES (1, 'a', 'b', 'c');");
    {
        // Held for the whole search and released at the end of the block, before the checks. The
        // search waits until its busy timeout runs out, so this test takes at least that long.
        const ExclusiveLock bmzWriting(kLibraryDb);
        searchTables(page, playerBackend(backend), kProfileFolder, SearchButton::Reload, found);
    }
    EXPECT_EQ(page.status(), "難易度表を読み込めませんでした");
    EXPECT_TRUE(log.contains("database is locked")) << log.text();
    EXPECT_EQ(platform.boxes.size(), 1u);
}
