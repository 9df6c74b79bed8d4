// The program against player files that are hostile or damaged: FIFOs, folders and devices in
// place of files, views in place of tables, texts of megabytes, files of gigabytes, databases a
// crashed writer left behind. Each case must end within seconds and a modest amount of memory,
// say what happened, and leave the player's folders exactly as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include "base/byte_record.h"
#include "e2e/demo_installation.h"
#include "e2e/lampwright_process.h"
#include "side_reports/listing_cache.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

namespace {

const std::filesystem::path kPlayer = "beatoraja/player/player1";
const std::filesystem::path kBmzScores = "bmz-data/profiles/default/score.db";

void replaceWithFifo(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

// The program's own file `own` in the working folder becomes a link to the player's `file`.
void linkToPlayersFile(const std::filesystem::path& own, const std::filesystem::path& file) {
    std::filesystem::remove(own);
    std::filesystem::create_symlink(std::filesystem::absolute(file), own);
}

// settings.cfg of the demo with `name` as the page's name.
void setPageName(const std::string& name) {
    std::string settings = readFileBytes("settings.cfg");
    const std::size_t at = settings.find("\r\nlatest\r\n");
    ASSERT_NE(at, std::string::npos);
    settings.replace(at + 2, 6, name);
    writeFileBytes("settings.cfg", settings);
}

// The clear status's kept listings, written by a first run, forged under their own key into
// the most a kept file may hold: 99,990 charts with titles of 180 bytes.
void forgeKeptListings() {
    // Listings are kept only once their sources have stood unchanged for a moment.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("beatoraja")) {
        std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ASSERT_EQ(runCommand(lampwrightCommand("-instant -clear")).exitCode, 0);
    const std::string bytes = readFileBytes("clear_tables.cache");
    ByteReader kept(bytes);
    const std::optional<std::string> key = kept.text();
    ASSERT_TRUE(key);
    std::vector<ListedChart> charts(99'990, ListedChart{std::string(32, 'm'), std::string(64, 's'), std::string(180, 'T'), {}});
    writeListingCache("clear_tables.cache", *key, {{"表", true, {{"L1", std::move(charts)}}, {}}});
}

// config_sys.json of the demo with a "songpath" entry.
void setSongPath(const std::string& path) {
    std::string config = readFileBytes("beatoraja/config_sys.json");
    const std::size_t at = config.find("\"playerpath\"");
    ASSERT_NE(at, std::string::npos);
    config.insert(at, "\"songpath\": \"" + path + "\",\n");
    writeFileBytes("beatoraja/config_sys.json", config);
}

// `table` of `database` becomes a view that never ends: every row joined with an endless
// recursive count.
void replaceWithEndlessView(const std::filesystem::path& database, const std::string& table) {
    runSql(database, "ALTER TABLE " + table + " RENAME TO original_" + table + "; CREATE VIEW " + table +
                         " AS WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter) "
                         "SELECT original_" + table + ".* FROM original_" + table + ", counter;");
}

// Leaves `database` as a player that crashed while writing does: in WAL mode, a committed write
// only in its "-wal", and no "-shm" beside it.
void leaveWalOfCrashedWriter(const std::filesystem::path& database) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                           "CREATE TABLE written_before_the_crash (x); INSERT INTO written_before_the_crash VALUES (1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string wal = database.string() + "-wal";
    std::filesystem::copy_file(wal, wal + ".kept");
    sqlite3_close(writer);  // the last connection folds the "-wal" in and removes it
    std::filesystem::rename(wal + ".kept", wal);
    std::filesystem::remove(database.string() + "-shm");
}

// A text of `bytes` copies of `letter`, as SQL.
std::string hugeText(std::size_t bytes, char letter) {
    return "printf('%.*c', " + std::to_string(bytes) + ", '" + letter + "')";
}

// The contents of those of `files` that are regular files: an instant run reads its settings
// and never writes them.
std::map<std::string, std::string> regularFilesAmong(const std::vector<std::string>& files) {
    std::map<std::string, std::string> contents;
    for (const std::string& file : files) {
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) contents[file] = readFileBytes(file);
    }
    return contents;
}

struct HostileCase {
    const char* name;
    std::function<void()> spoil;
    const char* arguments;
    int exitCode;
    std::vector<std::string> said;  // in the boxes on the terminal or in the log
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

class HostileFiles : public testing::TestWithParam<HostileCase> {};

const char* kNotAFile = "は通常のファイルではないため読み込めません。パスの設定を確認してください。";
const char* kNotOwnFile = " は Lampwright のファイルではありません(リンク、FIFO、デバイスまたはフォルダ)。";
const char* kNoLogFile = "ravelmark.log is a link, a FIFO or a device, not a file of its own";

const HostileCase kCases[] = {
    {"FifoConfig", [] { replaceWithFifo("beatoraja/config_sys.json"); }, "", 0,
     {"config_sys.json (通常のファイルではないため読み込めません); using beatoraja's default paths"}},
    {"HugeSparseConfig", [] { std::filesystem::resize_file("beatoraja/config_sys.json", std::uintmax_t{3} << 30); },
     "", 0, {"(大きすぎるため読み込みません(上限 4 MB)); using beatoraja's default paths"}},
    {"FifoSongPath",
     [] {
         ASSERT_EQ(::mkfifo("song.fifo", 0600), 0);
         setSongPath(std::filesystem::absolute("song.fifo").string());
     },
     "", 1, {std::string("songdata.db ") + kNotAFile}},
    {"FolderSongPath", [] { setSongPath("player"); }, "", 1, {std::string("songdata.db ") + kNotAFile}},
    {"DeviceSongPath", [] { setSongPath("/dev/zero"); }, "", 1, {std::string("songdata.db ") + kNotAFile}},
    {"FifoScoreLog", [] { replaceWithFifo(kPlayer / "scorelog.db"); }, "", 1,
     {std::string("scorelog.db ") + kNotAFile}},
    {"FifoPlayLog", [] { replaceWithFifo(kPlayer / "scoredatalog.db"); }, "", 0,
     {"scoredatalog.db の読み込みに失敗したため、全件タイムラインは生成されません。"}},
    {"FifoScores", [] { replaceWithFifo(kPlayer / "score.db"); }, "-calendar -ranking -clear", 1,
     {"カレンダーの生成に失敗しました。", "プレイ回数ランキングの生成に失敗しました。",
      "クリア状況の生成に失敗しました。"}},
    {"FifoScoresForTheReport", [] { replaceWithFifo(kPlayer / "score.db"); }, "", 0,
     {"score.db を開けなかったため、プレイ数・ノーツ数の統計は表示できません。"}},
    {"ScoresNoDatabase", [] { writeFileBytes(kPlayer / "score.db", std::string(5000, 'x')); }, "", 0,
     {"score.db を読み込めなかったため、プレイ数・ノーツ数の統計は表示できません。",
      "(データベースファイルではありません)",
      "プレイヤーの score.db を読み込めなかったため、前回スナップショットを保存できませんでした。"}},
    {"EndlessViewsOfScores",
     [] {
         replaceWithEndlessView(kPlayer / "score.db", "player");
         replaceWithEndlessView(kPlayer / "score.db", "score");
     },
     "-calendar -ranking", 1, {"カレンダーの生成に失敗しました。", "プレイ回数ランキングの生成に失敗しました。"}},
    {"EndlessViewOfPlayLog", [] { replaceWithEndlessView(kPlayer / "scoredatalog.db", "scoredatalog"); }, "", 0,
     {"scoredatalog.db の読み込みに失敗したため、全件タイムラインは生成されません。"}},
    {"LongTitles", [] { runSql("beatoraja/songdata.db", "UPDATE song SET title = " + hugeText(3000, 'T') + ";"); },
     "-clear", 0, {}},
    {"TitleOfMegabytes",
     [] {
         runSql("beatoraja/songdata.db",
                "ATTACH 'beatoraja/player/player1/scorelog.db' AS log; UPDATE song SET title = " +
                    hugeText(10 << 20, 'T') + " WHERE sha256 = (SELECT sha256 FROM log.scorelog ORDER BY date DESC LIMIT 1);");
     },
     "", 1, {"songdata.db の読み込みに失敗しました。", "string or blob too big"}},
    {"HashesOfMegabytes",
     [] {
         runSql(kPlayer / "score.db", "UPDATE score SET sha256 = " + hugeText(10 << 20, 'S') +
                                          " || rowid WHERE rowid IN (SELECT rowid FROM score LIMIT 5);");
     },
     "-ranking", 1, {"プレイ回数ランキングの生成に失敗しました。", "string or blob too big"}},
    {"GeneratedColumnOfMegabytes",
     [] {
         runSql(kPlayer / "score.db",
                "ALTER TABLE score RENAME TO original_score; CREATE TABLE score (hash TEXT, playcount INTEGER, "
                "sha256 TEXT GENERATED ALWAYS AS (" + hugeText(20 << 20, 'x') + " || hash) VIRTUAL); "
                "INSERT INTO score (hash, playcount) SELECT sha256, playcount FROM original_score;");
     },
     "-ranking", 0, {}},
    {"CrashedWritersWal",
     [] {
         for (const auto& database : databasesUnder("beatoraja")) leaveWalOfCrashedWriter(database);
     },
     "-calendar -ranking -clear", 0, {"has a -wal but no -shm (its writer ended without closing it); reading a private copy"}},
    {"FifoBmzScores", [] { replaceWithFifo(kBmzScores); }, "-bmz -calendar -ranking -clear", 1,
     {std::string("score.db ") + kNotAFile, "カレンダーの生成に失敗しました。",
      "プレイ回数ランキングの生成に失敗しました。"}},
    {"FifoBmzLibrary", [] { replaceWithFifo("bmz-data/library.db"); }, "-bmz", 1,
     {std::string("library.db ") + kNotAFile}},
    // The program's own files in the working folder, planted as FIFOs or as links into the
    // player's folders: nothing waits on them and nothing is written through them.
    {"FifoCommonConfig", [] { replaceWithFifo("common.cfg"); }, "", 1, {std::string("common.cfg") + kNotOwnFile}},
    {"FifoSettings", [] { replaceWithFifo("settings.cfg"); }, "", 1, {std::string("settings.cfg") + kNotOwnFile}},
    {"FifoBmzSettings", [] { replaceWithFifo("bmz/settings.cfg"); }, "-bmz", 1,
     {std::string("bmz/settings.cfg") + kNotOwnFile}},
    {"FifoLog", [] { replaceWithFifo("ravelmark.log"); }, "", 0, {kNoLogFile}},
    {"LogLinkedToScoreLog", [] { linkToPlayersFile("ravelmark.log", kPlayer / "scorelog.db"); }, "", 0,
     {kNoLogFile}},
    {"SnapshotLinkedToScores", [] { linkToPlayersFile("score.db", kPlayer / "score.db"); }, "", 1,
     {std::string("score.db") + kNotOwnFile}},
    {"SnapshotJournalLinkedToScoreLog", [] { linkToPlayersFile("score.db-journal", kPlayer / "scorelog.db"); }, "",
     1, {std::string("score.db-journal") + kNotOwnFile}},
    {"BmzSnapshotLinkedToScores", [] { linkToPlayersFile("bmz/snapshot.db", kBmzScores); }, "-bmz", 1,
     {std::string("bmz/snapshot.db") + kNotOwnFile}},
    {"PageNamedSettingsWithNul", [] { setPageName(std::string("settings.cfg\0", 13)); }, "", 1,
     {"出力ファイル名「settings.cfg?」はファイル名に使えません"}},
    {"PageNamedSnapshotWithNul", [] { setPageName(std::string("score.db\0", 9)); }, "", 1,
     {"出力ファイル名「score.db?」はファイル名に使えません"}},
    {"PageNamedDevice", [] { setPageName("CON"); }, "", 1, {"出力ファイル名「CON」はファイル名に使えません"}},
    {"ForgedKeptListings", forgeKeptListings, "-clear", 0, {"using clear_tables.cache"}},
    {"EndlessViewOfBmzPlays", [] { replaceWithEndlessView(kBmzScores, "score_history"); },
     "-bmz -calendar -ranking -clear", 1, {"score.db の読み込みに失敗しました。", "カレンダーの生成に失敗しました。"}},
    {"BmzCrashedWritersWal",
     [] {
         for (const auto& database : databasesUnder("bmz-data")) leaveWalOfCrashedWriter(database);
     },
     "-bmz -calendar -ranking -clear", 0, {"has a -wal but no -shm (its writer ended without closing it); reading a private copy"}},
};

TEST_P(HostileFiles, EndQuicklyWithTheirMessageAndTouchNothingOfThePlayers) {
    const HostileCase& hostile = GetParam();
    ScopedWorkingFolder folder;
    makeDemoInstallation();
    hostile.spoil();
    const auto beatorajaBefore = everythingUnder("beatoraja");
    const auto settingsBefore = regularFilesAmong({"common.cfg", "settings.cfg", "bmz/settings.cfg"});
    const auto bmzBefore = everythingUnder("bmz-data");

    // A hang fails the case instead of stalling the suite: the run is killed after a minute.
    const RunResult run = runCommand("timeout 60 " + lampwrightCommand("-instant " + std::string(hostile.arguments)));
    EXPECT_LT(run.seconds, 10.0);
    EXPECT_LT(run.maxResidentKiB, 200 * 1024);
    EXPECT_EQ(run.exitCode, hostile.exitCode) << run.terminal;
    for (const std::string& text : hostile.said) {
        EXPECT_TRUE(contains(run.terminal, text) || contains(run.log, text)) << text << "\n" << run.terminal;
    }
    EXPECT_EQ(changedEntries(beatorajaBefore, everythingUnder("beatoraja")), std::vector<std::string>{});
    EXPECT_EQ(changedEntries(bmzBefore, everythingUnder("bmz-data")), std::vector<std::string>{});
    EXPECT_EQ(regularFilesAmong({"common.cfg", "settings.cfg", "bmz/settings.cfg"}), settingsBefore);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".lw")) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& param) { return param.param.name; });

}  // namespace
