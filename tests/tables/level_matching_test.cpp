/*
 * Checks how chart keys get one level label per selected table, for table files and for BMZ's
 * library database. The fixture's labelsOf drives the path: it builds the levels for the chosen
 * backend, fills one entry per key, and turns the resulting ids back into labels. Tests then
 * compare labels, log and warnings together, because a table that cannot be read must keep its
 * column with an empty label while the other tables still work. The BMZ fixture reuses all this
 * and changes only the backend and the folders.
 */
#include "tables/level_matching.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/system_fixtures.h"
#include "support/working_folder.h"
#include "tables/bmz_library.h"

namespace {

using Labels = std::vector<std::string>;

// Expected at the start of a fetch even when no table is selected.
constexpr const char* kStartLine = "[INFO] Start fetching difficulty from tables\n";
// beatoraja's ".bmt" layout: level folders named by symbol and level, each listing its charts.
std::string levelTable(const std::string& folders) {
    return "{\n\"name\": \"table\",\n\"folder\": [" + folders + "]\n}";
}

// Writes one level folder as JSON, such as {"name": "★1", "songs": [{"title": "t", "md5": "aa"}]}.
// Nothing is escaped, so labels and hashes must not hold quotes or backslashes.
std::string folder(const std::string& label, std::initializer_list<const char*> md5s) {
    std::string songs;
    for (const char* md5 : md5s)
        songs += std::string(songs.empty() ? "" : ",") + "{\"title\": \"t\", \"md5\": \"" + md5 + "\"}";
    return "{\"name\": \"" + label + "\", \"songs\": [" + songs + "]}";
}

class LevelMatchingTest : public ::testing::Test {
protected:
    void SetUp() override { takeWarnings(); }

    // Fills the levels of one entry per key from `tables` as the backend reads them (BMZ's from
    // `libraryDb`); returns the labels by key.
    std::map<std::string, Labels> labelsOf(const std::vector<DifficultyTable>& tables,
                                           const std::vector<std::string>& keys,
                                           const std::filesystem::path& libraryDb = kLibraryDb) {
        ReportMap entries;
        // Levels an entry had before are replaced.
        for (const std::string& key : keys) entries[key].levels = {7};
        TableLevels levels = tableLevelsOf(playerBackend(backend), tables, libraryDb);
        fetchTableLevels(levels, entries);
        std::map<std::string, Labels> labels;
        // The leading :: reaches the free helper, which this member function of the same name
        // hides. Ids mean something only together with the names in `levels`, so they are turned
        // into labels while it lives.
        for (const auto& [key, entry] : entries) labels[key] = ::labelsOf(levels.names(), entry.levels);
        return labels;
    }

    // Declared before the log, so the streams are restored before the folder is removed.
    ScopedWorkingFolder workingFolder;
    CapturedLog log;
    // The BMZ fixture changes this in SetUp, before a test body calls labelsOf.
    Backend backend = Backend::beatoraja;
};

}  // namespace

TEST_F(LevelMatchingTest, NoSelectedTableLeavesEveryLevelListEmpty) {
    const auto labels = labelsOf({}, {"aa", std::string(128, 'c')});
    EXPECT_EQ(labels.at("aa"), Labels{});
    EXPECT_EQ(log.text(), kStartLine);
    EXPECT_TRUE(takeWarnings().empty());
}

// "bb" is in both folders of the first table and the later one gives its label, ★2. The second
// table lists "BB", which does not match the key "bb", so that column stays empty. "ee" and the
// 128-character course key are in neither table and still get two empty labels.
TEST_F(LevelMatchingTest, EveryTargetGetsOneLabelPerTableInTableOrder) {
    writeFileBytes("table/insane.bmt",
                   gzipBytes(levelTable(folder("★1", {"aa", "bb"}) + "," + folder("★2", {"bb", "dd"}))));
    writeFileBytes("table/satellite.bmt", gzipBytes(levelTable(folder("sl3", {"cc", "aa", "BB"}))));
    const std::string course(128, 'a');
    const auto labels =
        labelsOf({{"発狂BMS難易度表", "table/insane.bmt"}, {"Satellite", "table/satellite.bmt"}},
                 {"aa", "bb", "cc", "ee", course});
    EXPECT_EQ(labels.at("aa"), (Labels{"★1", "sl3"}));
    EXPECT_EQ(labels.at("bb"), (Labels{"★2", ""}));
    EXPECT_EQ(labels.at("cc"), (Labels{"", "sl3"}));
    EXPECT_EQ(labels.at("ee"), (Labels{"", ""}));
    EXPECT_EQ(labels.at(course), (Labels{"", ""}));
    EXPECT_EQ(log.text(), kStartLine);
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(LevelMatchingTest, UnusableTableGivesEmptyLabelsForThatTableOnly) {
    // The note that ends each warning about the broken table.
    const std::string empty = "\n  (この表の難易度は空欄として処理します)";
    const std::string notRegular = "通常のファイルではないため読み込めません";
    const std::string tooLarge = "大きすぎるため読み込みません(上限 64 MB)";
    // Kept outside the cases so that the loop can release the held file before the next round.
    std::optional<UnopenableFile> unopenable;
    // Empty where the system cannot make the case.
    const std::function<void()> makeFifoTable =
        canSetUp(SystemFixture::Fifo) ? [] { ASSERT_TRUE(makeFifo("table/bad.bmt")); } : std::function<void()>();
    // `log` is what follows the start line, and an empty `warning` means the user is told nothing:
    // a deleted file is only logged, and a table without folders is accepted silently. The numbers
    // in the log are zlib's codes: -3 for data that is no valid stream, -5 when the input runs
    // out, as it does after 20 bytes. The last case inflates to 65 * 2^20 = 68157440 bytes, just
    // past the limit of 67108864, yet is small on disk.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string log;
        std::string warning;
    } cases[] = {
        {"deleted file", [] {}, "[WARN] Failed to open table file: table/bad.bmt\n", ""},
        {"cannot be opened", [&] { unopenable.emplace("table/bad.bmt"); },
         "[WARN] Failed to open table file: table/bad.bmt\n",
         "難易度表ファイルを開けませんでした: 壊れた表\n  table/bad.bmt" + empty},
        {"not gzip", [] { writeFileBytes("table/bad.bmt", levelTable(folder("x", {"aa"}))); },
         "[Error] Inflate failed: -3\n[ERROR] Exception while processing table/bad.bmt: inflate failed\n",
         "難易度表の処理中にエラーが発生しました: 壊れた表\n  table/bad.bmt\n  inflate failed" + empty},
        {"truncated gzip",
         [] { writeFileBytes("table/bad.bmt", gzipBytes(levelTable(folder("x", {"aa"}))).substr(0, 20)); },
         "[Error] Inflate failed: -5\n[ERROR] Exception while processing table/bad.bmt: inflate failed\n",
         "難易度表の処理中にエラーが発生しました: 壊れた表\n  table/bad.bmt\n  inflate failed" + empty},
        {"invalid JSON", [] { writeFileBytes("table/bad.bmt", gzipBytes("{\"folder\": [")); },
         "[ERROR] JSON parse error in table/bad.bmt\n",
         "難易度表の解析に失敗しました: 壊れた表\n  table/bad.bmt" + empty},
        {"no folder member",
         [] { writeFileBytes("table/bad.bmt", gzipBytes("{\"name\": \"courses only\"}")); }, "", ""},
        {"a FIFO, which would wait for a writer forever", makeFifoTable,
         "[ERROR] Exception while processing table/bad.bmt: " + notRegular + "\n",
         "難易度表の処理中にエラーが発生しました: 壊れた表\n  table/bad.bmt\n  " + notRegular + empty},
        {"a directory", [] { std::filesystem::create_directories("table/bad.bmt"); },
         "[ERROR] Exception while processing table/bad.bmt: " + notRegular + "\n",
         "難易度表の処理中にエラーが発生しました: 壊れた表\n  table/bad.bmt\n  " + notRegular + empty},
        {"a gzip bomb inflating beyond 64 MB",
         [] { writeFileBytes("table/bad.bmt", gzipBytes(std::string(std::size_t{65} << 20, ' '))); },
         "[Error] Inflated table exceeds 67108864 bytes\n[ERROR] Exception while processing table/bad.bmt: " +
             tooLarge + "\n",
         "難易度表の処理中にエラーが発生しました: 壊れた表\n  table/bad.bmt\n  " + tooLarge + empty},
    };
    for (const Case& c : cases) {
        // An empty function marks a case this system cannot set up.
        if (!c.make) continue;
        SCOPED_TRACE(c.name);
        // Must come before remove_all: Windows does not delete a file that another handle holds
        // without sharing.
        unopenable.reset();
        std::filesystem::remove_all("table");
        // The sound table is listed after the broken one, so its labels show that matching went on
        // past the failure.
        writeFileBytes("table/good.bmt", gzipBytes(levelTable(folder("sl0", {"aa"}))));
        c.make();
        // The fixture's log grows over all cases; its length before the call marks where this
        // case's text begins.
        const std::string logBefore = log.text();
        const auto labels =
            labelsOf({{"壊れた表", "table/bad.bmt"}, {"Satellite", "table/good.bmt"}}, {"aa", "bb"});
        // Some broken files list "aa" under "x", so the empty first label also shows that nothing
        // from them was taken.
        EXPECT_EQ(labels.at("aa"), (Labels{"", "sl0"}));
        EXPECT_EQ(labels.at("bb"), (Labels{"", ""}));
        EXPECT_EQ(log.text().substr(logBefore.size()), kStartLine + c.log);
        EXPECT_EQ(takeWarnings(), c.warning.empty() ? Labels{} : Labels{c.warning});
    }
}

// One key in three is in the table, 1000 of 3000, so a result stored at a neighbour's place would
// show. The missing second table adds an empty label to each key.
TEST_F(LevelMatchingTest, ManyTargetsAreAllMatchedAcrossWorkers) {
    std::string songs;
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        keys.push_back("md5-" + std::to_string(i));
        if (i % 3 == 0) songs += std::string(songs.empty() ? "" : ",") + "{\"md5\": \"" + keys.back() + "\"}";
    }
    // folder() takes an initializer_list, which cannot be filled at run time, so this folder's
    // JSON is put together here.
    writeFileBytes("table/big.bmt", gzipBytes(levelTable("{\"name\": \"★5\", \"songs\": [" + songs + "]}")));
    const auto labels = labelsOf({{"big", "table/big.bmt"}, {"gone", "table/gone.bmt"}}, keys);
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(labels.at(keys[static_cast<std::size_t>(i)]), (Labels{i % 3 == 0 ? "★5" : "", ""})) << i;
    }
}

// The reporter is called directly with made-up failures. A std::exception contributes its text to
// log and warning; a thrown value of another type, here the int 42, gets a general message.
TEST_F(LevelMatchingTest, WorkerFailuresAreLoggedAndWarned) {
    reportWorkerFailure(std::make_exception_ptr(std::runtime_error("std::bad_alloc")));
    reportWorkerFailure(std::make_exception_ptr(42));
    EXPECT_EQ(log.text(),
              "[ERROR] Exception in table matching thread: std::bad_alloc\n"
              "[ERROR] Unknown exception in table matching thread\n");
    EXPECT_EQ(takeWarnings(), (Labels{"難易度表の照合中にエラーが発生しました: std::bad_alloc",
                                      "難易度表の照合中に未知のエラーが発生しました。"}));
}

class BmzLevelMatchingTest : public LevelMatchingTest {
protected:
    void SetUp() override {
        // The base version drains old warnings and has to be called explicitly, since this
        // override hides it from the test framework.
        LevelMatchingTest::SetUp();
        backend = Backend::BMZ;
        // SQLite creates a missing database file but not the folders above it.
        std::filesystem::create_directories("bmz/data");
    }
};

// In table 1, 'AA' is stored in upper case and still gives "aa" the label sl3, and the later of
// two entries for "bb" wins with sl6. In table 2, 'ABC123' finds its MD5 "c0ffee" through the
// charts table despite its case; a NULL level leaves the bare symbol ▼; entries without a hash, or
// with a SHA-256 no chart has, give nothing. In table 3 the NULL symbol leaves just "12".
TEST_F(BmzLevelMatchingTest, LabelsAreSymbolAndLevelKeyedByLowerCaseMd5) {
    runSql(kLibraryDb,
           std::string(kLibrarySchema) +
               "INSERT INTO difficulty_tables VALUES (1, 'Satellite', 'sl', 'https://sl'),"
               " (2, 'NG', '▼', 'https://ng'), (3, 'no symbol', NULL, 'https://plain');"
               "INSERT INTO charts VALUES ('c0ffee', 'abc123'), ('other', 'def456');"
               "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES"
               " (1, 'AA', '', '3'), (1, 'bb', '', '5'), (1, 'bb', '', '6'),"
               " (2, '', 'ABC123', '0-'), (2, NULL, '', '9'), (2, '', 'unknown', '1'), (2, 'aa', '', NULL),"
               " (3, 'aa', '', '12');");
    // The order differs from the library's ids on purpose: label columns follow this list, and
    // tables are found by URL.
    const std::vector<DifficultyTable> tables = {{"NG", "https://ng"},
                                                 {"gone", "https://removed"},
                                                 {"Satellite", "https://sl"},
                                                 {"no symbol", "https://plain"}};
    const auto labels = labelsOf(tables, {"aa", "bb", "c0ffee", "AA"});
    EXPECT_EQ(labels.at("aa"), (Labels{"▼", "", "sl3", "12"}));
    EXPECT_EQ(labels.at("bb"), (Labels{"", "", "sl6", ""}));
    EXPECT_EQ(labels.at("c0ffee"), (Labels{"▼0-", "", "", ""}));
    // Only the library's hashes are lowered, not the key asked for, so "AA" finds nothing.
    EXPECT_EQ(labels.at("AA"), (Labels{"", "", "", ""}));
    // The table that is gone keeps its empty column and causes one warning, which is not written
    // to the log, as the next check shows.
    EXPECT_EQ(takeWarnings(), (Labels{"BMZの難易度表が library.db に見つからないか、"
                                      "空でした(この表の難易度は空欄になります)。\n  https://removed"}));
    EXPECT_EQ(log.text(), kStartLine);
}

TEST_F(BmzLevelMatchingTest, TablesSharingAUrlFeedItInTheOrderTheirEntriesWereAdded) {
    // Both library tables feed the chosen one; of two entries of one chart, the one added last
    // gives the label, whichever table it is in.
    runSql(kLibraryDb,
           std::string(kLibrarySchema) +
               "INSERT INTO difficulty_tables VALUES (4, 'Twin A', 'a', 'https://twin'), (5, 'Twin B', 'b', 'https://twin');"
               "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES"
               " (5, 'cc', '', '1'), (4, 'cc', '', '2'), (4, 'dd', '', '3');");
    // "cc" was added first as b1 and then as a2, so a2 stays. Reading table 4 before table 5 would
    // end on b1 instead.
    const auto labels = labelsOf({{"Twin", "https://twin"}}, {"cc", "dd"});
    EXPECT_EQ(labels.at("cc"), (Labels{"a2"}));
    EXPECT_EQ(labels.at("dd"), (Labels{"a3"}));
}

// No library stands at the default path here, so a label can only come from the path passed in.
TEST_F(BmzLevelMatchingTest, TheGivenLibraryIsRead) {
    runSql(
        "elsewhere.db",
        std::string(kLibrarySchema) +
            "INSERT INTO difficulty_tables VALUES (1, 'Satellite', 'sl', 'https://sl');"
            "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES (1, 'aa', '', '1');");
    EXPECT_EQ(labelsOf({{"Satellite", "https://sl"}}, {"aa"}, "elsewhere.db").at("aa"), (Labels{"sl1"}));
}

TEST_F(BmzLevelMatchingTest, UnreadableLibraryWarnsOnceAndLeavesLabelsEmpty) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* logged;
    } cases[] = {
        {"missing", [] {}, "[ERROR] DB not found: bmz/data/library.db\n"},
        {"not a database", [] { writeFileBytes(kLibraryDb, std::string(4096, 'x')); },
         "[ERROR] SQL prepare error: file is not a database\n"},
        {"no charts table",
         [] {
             // The two table lists exist, but the query also needs charts to turn a SHA-256 into
             // an MD5, so preparing it fails.
             runSql(kLibraryDb,
                    "CREATE TABLE difficulty_tables (id INTEGER, name TEXT, symbol TEXT, source_url TEXT);"
                    "CREATE TABLE difficulty_table_entries (table_id INTEGER, md5 TEXT, sha256 TEXT,"
                    " level TEXT);");
         },
         "[ERROR] SQL prepare error: no such table: charts\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, and is harmless in the first round, when there is
        // none.
        std::filesystem::remove(kLibraryDb);
        c.make();
        const auto labels = labelsOf({{"Satellite", "https://sl"}, {"NG", "https://ng"}}, {"aa", "bb"});
        EXPECT_EQ(labels.at("aa"), (Labels{"", ""}));
        EXPECT_EQ(labels.at("bb"), (Labels{"", ""}));
        // The log holds the earlier cases too, so the message is searched for instead of compared;
        // the three messages differ.
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        // One warning for the library, although two tables were asked for.
        EXPECT_EQ(takeWarnings(),
                  (Labels{"BMZの難易度表(library.db)を読み込めませんでした。難易度は空欄として処理します。\n"
                          "  bmz/data/library.db"}));
    }
}

TEST_F(BmzLevelMatchingTest, LockedLibraryWarnsAfterTheBusyTimeout) {
    runSql(kLibraryDb, kLibrarySchema);
    // Taken after the schema is written, since the lock would block that connection too. It is
    // released at the end of the test body, before the fixture removes the folder that holds the
    // database.
    const ExclusiveLock bmzWriting(kLibraryDb);
    const auto labels = labelsOf({{"Satellite", "https://sl"}}, {"aa"});
    EXPECT_EQ(labels.at("aa"), (Labels{""}));
    EXPECT_EQ(takeWarnings().size(), 1u);
    EXPECT_TRUE(log.contains("database is locked")) << log.text();
}
