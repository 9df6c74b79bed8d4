/*
 * Answers the report's questions about a beatoraja player by handing each one to the reader
 * functions of this folder and adding the paths they need. The score databases have fixed names
 * inside the player folder, while the song database and table folder come from the installation's
 * configuration, read again at each call. The methods share only m_snapshot: readTotals may start
 * a period from it and saveSnapshot adds to it, so totals since the last launch must be read
 * before the snapshot is saved. Listings pass through readTableListings first and readStandings
 * second.
 */
#include "sources/beatoraja/beatoraja_backend.h"


#include "base/file_checks.h"
#include "base/log.h"
#include "os/utf8_path.h"
#include "sources/beatoraja/clear_standings.h"
#include "sources/beatoraja/installation_config.h"
#include "sources/beatoraja/player_activity.h"
#include "sources/beatoraja/player_snapshot.h"
#include "sources/beatoraja/results_history.h"
#include "sources/beatoraja/score_log.h"
#include "sources/beatoraja/song_lookup.h"
#include "sources/listed_songs.h"
#include "tables/table_files.h"
#include "tables/table_search.h"

namespace {

// The strings are matched to the fields of PlayerTexts by position alone, so an entry added or
// moved here must follow that type's order.
constexpr PlayerTexts kTexts{
    "beatoraja",
    "",
    "songdata.db",
    "player/*(Player ID)",
    "beatoraja の player フォルダにあるプレイヤーのフォルダ (例: …/beatoraja/player/player1)",
    "プレイヤーフォルダへのパスが設定されていないか、無効です。\n有効なパスを指定してください。",
    "プレイヤーフォルダが設定されていないか、見つかりません。\n",
    "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n",
    "scorelog.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n",
    "songdata.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n",
    "scorelog.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n",
    "songdata.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n",
};

}  // namespace

const PlayerTexts& BeatorajaBackend::texts() const { return kTexts; }

std::filesystem::path BeatorajaBackend::scoreLogPath(const std::filesystem::path& playerFolder) const {
    return playerFolder / "scorelog.db";
}

std::filesystem::path BeatorajaBackend::scoreDatabasePath(const std::filesystem::path& playerFolder) const {
    return playerFolder / "score.db";
}

std::filesystem::path BeatorajaBackend::songDatabasePath(const std::filesystem::path& playerFolder) const {
    // For a player folder "b/player/player1" the root is "b", so without a configured "songpath"
    // this gives "b/songdata.db".
    std::filesystem::path songData = readInstallationPaths(playerFolder).songDatabase;
    logLine(LogTag::Info, "songdata_path: ", os::utf8FromPath(songData));
    return songData;
}

// A table file whose existence cannot even be tested counts as gone.
std::vector<DifficultyTable> BeatorajaBackend::usableTables(std::vector<DifficultyTable> chosen) const {
    // The list was taken by value, so the caller's own tables stay untouched; the remaining ones
    // keep their order.
    std::erase_if(chosen,
                  [](const DifficultyTable& table) { return !pathExists(os::pathFromUtf8(table.path)); });
    return chosen;
}

PlayerTotals BeatorajaBackend::readTotals(const std::filesystem::path& playerFolder, const std::filesystem::path&,
                                          const Period& period, KnownCharts&, PeriodStart& found) const {
    // The two unnamed parameters are not needed: score.db and, for the last-launch mode, the
    // snapshot hold all that the totals are made of.
    return readPlayerTotals(scoreDatabasePath(playerFolder), m_snapshot, period, found);
}

FetchStatus BeatorajaBackend::readUpdates(const std::filesystem::path& scoreLog, const Period& period, UpdateLog& log,
                                   PeriodStart& found) const {
    return readScoreLog(scoreLog, period, log, found);
}

FetchStatus BeatorajaBackend::lookUpCharts(const std::filesystem::path&, const std::filesystem::path& songDb,
                                           const std::vector<UpdateRecord>& records, KnownCharts& known,
                                           std::vector<SongInfo>& songs) const {
    return lookUpSongs(songDb, records, known, songs);
}

Expected<PlayHistory> BeatorajaBackend::readHistory(const std::filesystem::path& playerFolder,
                                                         const std::filesystem::path& songDb, const Period& period,
                                                         KnownCharts& known) const {
    return readBeatorajaHistory(playerFolder, songDb, period, known);
}

void BeatorajaBackend::saveSnapshot(const std::filesystem::path& playerFolder) const {
    saveBeatorajaSnapshot(playerFolder, m_snapshot);
}

std::optional<std::int64_t> BeatorajaBackend::newestStatisticsDate(const std::filesystem::path& playerFolder) const {
    return newestPlayerDate(playerFolder);
}

Expected<std::vector<RankingEntry>> BeatorajaBackend::readPlaycounts(const std::filesystem::path& scoreDb) const {
    return readBeatorajaPlaycounts(scoreDb);
}

Expected<CalendarDays> BeatorajaBackend::readCalendarDays(const std::filesystem::path& scoreDb) const {
    return readBeatorajaCalendarDays(scoreDb);
}

TableSearchResult BeatorajaBackend::searchTables(const std::string& playerFolder, SearchButton button) const {
    // The folder arrives as UTF-8 text here, unlike in the other methods, and has to become a path
    // before the installation root can be derived from it.
    return searchTableFolder(readInstallationPaths(os::pathFromUtf8(playerFolder)).tableFolder, button);
}

std::vector<LevelMap> BeatorajaBackend::readLevelMaps(const std::vector<DifficultyTable>& tables,
                                                      const std::filesystem::path&) const {
    return readTableFileLevelMaps(tables);
}

Expected<std::vector<TableListing>> BeatorajaBackend::readTableListings(const std::vector<DifficultyTable>& tables,
                                                                        const std::filesystem::path& songDb) const {
    std::vector<TableListing> listings = readBeatorajaTableListings(tables);
    // A status that tests true is a failure. An unreadable table file only leaves its own listing
    // marked unreadable, but song data that cannot be read fails the whole call.
    if (const FetchStatus status = readBeatorajaListedSongs(songDb, listings)) return songDataFailure(status, songDb);
    return listings;
}

std::vector<std::filesystem::path> BeatorajaBackend::listingSources(const std::vector<DifficultyTable>& tables,
                                                                    const std::filesystem::path& songDb) const {
    // Gives one path per table in the order chosen, then the song database: three tables yield
    // four paths. Nothing is tested for existence or removed as a duplicate.
    std::vector<std::filesystem::path> sources;
    for (const DifficultyTable& table : tables) sources.push_back(os::pathFromUtf8(table.path));
    sources.push_back(songDb);
    return sources;
}

FetchStatus BeatorajaBackend::readStandings(const std::filesystem::path& playerFolder,
                                            std::vector<TableListing>& listings) const {
    // The listings must already carry the SHA-256 values that readTableListings fills in: a chart
    // without one gets no score, and a course is looked up only when each member has one.
    return readBeatorajaStandings(scoreDatabasePath(playerFolder), listings);
}
