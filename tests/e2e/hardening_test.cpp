// The program run as a whole against hostile file systems: tables that are not files, databases
// of a player in WAL mode, runs that overlap, and output names edited by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "e2e/demo_installation.h"
#include "e2e/lampwright_process.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

std::size_t countOf(const std::string& text, const std::string& fragment) {
    std::size_t count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// settings.cfg of the beatoraja demo with another output-name template.
void setOutputName(const std::string& name) {
    std::string text = readFileBytes("settings.cfg");
    const std::size_t at = text.rfind("\r\nlatest\r\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "\r\n" + name + "\r\n");
    writeFileBytes("settings.cfg", text);
}

void expectCleanRun(const char* arguments) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(shell(lampwrightCommand(arguments) + " > /dev/null 2> terminal.txt < /dev/null"), 0);
    EXPECT_EQ(readFileBytes("terminal.txt"), "") << readFileBytes("ravelmark.log");
}

}  // namespace

TEST(Hardening, TablesThatAreNoRegularFilesAreUnreadableTablesNotAHang) {
    ScopedWorkingFolder folder;
    makeDemoInstallation();
    // Two of the selected tables become a FIFO (which would block its reader forever) and a
    // folder.
    std::vector<std::filesystem::path> tables;
    for (const auto& entry : std::filesystem::directory_iterator("beatoraja/table"))
        tables.push_back(entry.path());
    ASSERT_GE(tables.size(), 2u);
    std::filesystem::remove(tables[0]);
    ASSERT_EQ(mkfifo(tables[0].c_str(), 0600), 0);
    std::filesystem::remove(tables[1]);
    std::filesystem::create_directory(tables[1]);
    EXPECT_EQ(shell("timeout 60 " + lampwrightCommand("-instant") + " > /dev/null 2> terminal.txt < /dev/null"), 0);
    const std::string terminal = readFileBytes("terminal.txt");
    EXPECT_EQ(countOf(terminal, "通常のファイルではないため読み込めません"), 2u) << terminal;
    EXPECT_TRUE(contains(readFileBytes("latest.html"), "</html>"));
}

TEST(Hardening, WalDatabasesOfThePlayerAreReadWithoutCreatingOrChangingAnyFile) {
    ScopedWorkingFolder folder;
    makeDemoInstallation();
    // Cleanly closed WAL databases: the header says WAL, no "-wal" or "-shm" is beside them.
    for (const auto& database : databasesUnder("beatoraja")) runSql(database, "PRAGMA journal_mode = WAL;");
    for (const auto& database : databasesUnder("bmz-data")) runSql(database, "PRAGMA journal_mode = WAL;");
    const auto beatorajaBefore = everythingUnder("beatoraja");
    const auto bmzBefore = everythingUnder("bmz-data");
    expectCleanRun("-instant");
    expectCleanRun("-instant -bmz");
    EXPECT_EQ(changedEntries(beatorajaBefore, everythingUnder("beatoraja")), std::vector<std::string>{});
    EXPECT_EQ(changedEntries(bmzBefore, everythingUnder("bmz-data")), std::vector<std::string>{});
    EXPECT_TRUE(contains(readFileBytes("latest.html"), "</html>"));
}

TEST(Hardening, WalDatabasesWithAWriterAtWorkAreReadAlongsideIt) {
    ScopedWorkingFolder folder;
    makeDemoInstallation();
    // The player is running: each database is open in WAL mode with a committed write still in
    // its "-wal" file, and has been read since, as a player does between plays.
    std::vector<sqlite3*> writers;
    for (const auto& root : {"beatoraja", "bmz-data"}) {
        for (const auto& database : databasesUnder(root)) {
            sqlite3* writer = nullptr;
            ASSERT_EQ(sqlite3_open(database.string().c_str(), &writer), SQLITE_OK);
            writers.push_back(writer);
            ASSERT_EQ(
                sqlite3_exec(writer,
                             "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                             "CREATE TABLE IF NOT EXISTS player_was_here (x); INSERT INTO player_was_here "
                             "VALUES (1); SELECT count(*) FROM player_was_here;",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
        }
    }
    ASSERT_TRUE(std::filesystem::exists("beatoraja/songdata.db-wal"));
    const auto beatorajaBefore = everythingUnder("beatoraja");
    const auto bmzBefore = everythingUnder("bmz-data");
    expectCleanRun("-instant");
    expectCleanRun("-instant -bmz");
    // No file is added or removed and no database or "-wal" changes. The "-shm" files are the
    // shared memory of everyone reading and writing the database: like every reader, the run
    // marks there which state it reads, so that the writer keeps that state until it is done.
    const auto withoutSharedMemory = [](std::vector<std::string> changed) {
        std::erase_if(changed, [](const std::string& entry) {
            return entry.starts_with("changed ") && entry.ends_with(".db-shm");
        });
        return changed;
    };
    EXPECT_EQ(withoutSharedMemory(changedEntries(beatorajaBefore, everythingUnder("beatoraja"))),
              std::vector<std::string>{});
    EXPECT_EQ(withoutSharedMemory(changedEntries(bmzBefore, everythingUnder("bmz-data"))),
              std::vector<std::string>{});
    for (sqlite3* writer : writers) sqlite3_close(writer);
}

TEST(Hardening, OverlappingRunsNeverFailNorLeaveHalfFiles) {
    ScopedWorkingFolder folder;
    makeDemoInstallation();
    constexpr int kRuns = 8;
    constexpr int kRounds = 2;
    for (const char* backend : {"", "-bmz"}) {
        SCOPED_TRACE(backend);
        for (int round = 0; round < kRounds; ++round) {
            std::string command;
            for (int run = 0; run < kRuns; ++run) {
                command += lampwrightCommand(std::string("-instant ") + backend) + " > /dev/null 2> terminal" +
                           std::to_string(run) + ".txt < /dev/null & ";
            }
            ASSERT_EQ(shell(command + "wait"), 0);
            for (int run = 0; run < kRuns; ++run) {
                EXPECT_EQ(readFileBytes("terminal" + std::to_string(run) + ".txt"), "") << "run " << run;
            }
        }
    }
    EXPECT_TRUE(readFileBytes("latest.html").ends_with("</html>\r\n"));
    EXPECT_TRUE(readFileBytes("latest_bmz.html").ends_with("</html>\r\n"));
    for (const auto& [database, table] : {std::pair{"score.db", "player"}, {"bmz/snapshot.db", "snapshot"}}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database, &db), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &count,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count, 0), kRuns * kRounds) << database;
        sqlite3_finalize(count);
        sqlite3_close(db);
    }
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".lw")) << entry.path();
    }
}

TEST(Hardening, EveryPageLiesInTheWorkingFolderUnderACleanName) {
    const std::string longName(250, 'n');  // with ".html" the longest name a file may have
    struct Case {
        std::string name;
        std::string page;
    } cases[] = {
        {"../x", ".._x.html"},  {"/tmp/x", "_tmp_x.html"},      {"sub/x", "sub_x.html"},
        {"   ", "latest.html"}, {longName, longName + ".html"},
    };
    for (const Case& c : cases) {
        const std::string& name = c.name;
        const std::string& page = c.page;
        SCOPED_TRACE(name.substr(0, 20));
        ScopedWorkingFolder folder;
        std::filesystem::create_directory("work");
        std::filesystem::current_path("work");
        makeDemoInstallation();
        setOutputName(name);
        expectCleanRun("-instant");
        EXPECT_TRUE(contains(readFileBytes(page), "</html>"));
        std::filesystem::current_path("..");
        EXPECT_EQ(filesIn("."), std::vector<std::string>{"work"});
    }
}

TEST(Hardening, APageNamedLikeAnOptionIsHandedToTheOpenerAsAPath) {
    ScopedWorkingFolder folder;
    makeDemoInstallation();
    setOutputName("-x");
    std::string text = readFileBytes("settings.cfg");
    // The line after the table list holds the reference mode, the next one "open the page".
    const std::size_t values = text.find("\r\n0\r\n0\r\n");
    ASSERT_NE(values, std::string::npos);
    text.replace(values, 8, "\r\n0\r\n1\r\n");
    writeFileBytes("settings.cfg", text);
    writeFileBytes("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > opened.txt\n");
    std::filesystem::permissions("bin/xdg-open", std::filesystem::perms::owner_all);
    EXPECT_EQ(shell("PATH=\"$PWD/bin:$PATH\" " + lampwrightCommand("-instant") +
                    " > /dev/null 2> terminal.txt < /dev/null"),
              0);
    EXPECT_EQ(readFileBytes("terminal.txt"), "");
    EXPECT_EQ(readFileBytes("opened.txt"), "./-x.html\n");
    EXPECT_TRUE(contains(readFileBytes("-x.html"), "</html>"));
}

TEST(Hardening, AHugePlayerFolderLineIsCutInTheBoxAndTheLog) {
    ScopedWorkingFolder folder;
    const std::string hugeFolder = "/" + std::string(2 << 20, 'p');
    writeFileBytes("settings.cfg",
                   hugeFolder +
                       "\r\n0\r\n0 1 1 1 1 1 1 1 0 0 1 1 0 1 1\r\n2024-01-01\r\n2024-01-01\r\n"
                       "0 1 0 0 1 0 0 1 0\r\nlatest\r\n1\r\n");
    EXPECT_EQ(shell(lampwrightCommand("-instant") + " > /dev/null 2> terminal.txt < /dev/null"), 1);
    const std::string terminal = readFileBytes("terminal.txt");
    EXPECT_LT(terminal.size(), 4000u) << terminal.substr(0, 2000);
    EXPECT_TRUE(contains(terminal, "ファイルまたはフォルダがあるかどうかを確認できませんでした。"))
        << terminal.substr(0, 2000);
    EXPECT_LT(readFileBytes("ravelmark.log").size(), 20000u);
}
