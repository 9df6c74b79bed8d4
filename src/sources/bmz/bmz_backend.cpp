/*
 * Answers the PlayerBackend interface for a BMZ profile by working out where score.db and
 * library.db lie and handing those paths to the functions that do the reading. Plays and scores
 * come from score.db, charts and difficulty tables from library.db. The one piece of state is
 * m_snapshot, which readTotals and saveSnapshot both pass on. Charts already read travel between
 * calls in the caller's KnownCharts, and readStandings works on the listings that
 * readTableListings has filled.
 */
#include "sources/bmz/bmz_backend.h"


#include "base/file_checks.h"
#include "base/log.h"
#include "os/utf8_path.h"
#include "sources/bmz/chart_info.h"
#include "sources/bmz/clear_standings.h"
#include "sources/bmz/difficulty_tables.h"
#include "sources/bmz/play_records.h"
#include "sources/bmz/player_activity.h"
#include "sources/bmz/statistics.h"
#include "sources/listed_songs.h"
#include "tables/table_files.h"

namespace {

// The fields are filled by position, so an entry must keep its place. Adjacent literals without a
// comma between them join into one text: a lost comma would merge two entries and shift those that
// follow.
constexpr PlayerTexts kTexts{
    "BMZ",
    "_bmz",
    "library.db",
    "profiles/*(Profile)",
    "BMZ のプロファイルのフォルダ (例: …/data/profiles/default)",
    "BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)へのパスが設定されていないか、無効です。\n"
    "有効なパスを指定してください。",
    "BMZのプロファイルフォルダが設定されていないか、見つかりません。\n",
    "score.db が見つかりません。BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)を指定してください。\n",
    "score.db が見つかりません。BMZのプロファイルフォルダの設定を確認してください。\n",
    "library.db "
    "が見つかりません。BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)を指定してください。\n",
    "score.db "
    "の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行してください。\n",
    "library.db "
    "の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行してください。\n",
};

}  // namespace

// The constant lives as long as the program, so the reference stays valid after the backend is
// gone.
const PlayerTexts& BmzBackend::texts() const { return kTexts; }

// The play log and the score database are one file here, so readUpdates is given score.db as its
// `scoreLog`.
std::filesystem::path BmzBackend::scoreLogPath(const std::filesystem::path& playerFolder) const {
    return scoreDatabasePath(playerFolder);
}

std::filesystem::path BmzBackend::scoreDatabasePath(const std::filesystem::path& playerFolder) const {
    return playerFolder / "score.db";
}

// Goes up two folders: ".../data/profiles/default" gives ".../data/library.db". An empty folder
// gives the bare relative name "library.db", which searchTables has to rule out.
std::filesystem::path BmzBackend::songDatabasePath(const std::filesystem::path& playerFolder) const {
    return playerFolder.parent_path().parent_path() / "library.db";
}

// BMZ's tables are rows of library.db and never vanish on their own.
std::vector<DifficultyTable> BmzBackend::usableTables(std::vector<DifficultyTable> chosen) const { return chosen; }

PlayerTotals BmzBackend::readTotals(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                                    const Period& period, KnownCharts& known, PeriodStart& found) const {
    return readBmzTotals(scoreDatabasePath(playerFolder), songDb, m_snapshot, period, known, found);
}

FetchStatus BmzBackend::readUpdates(const std::filesystem::path& scoreLog, const Period& period, UpdateLog& log,
                                   PeriodStart& found) const {
    return readBmzDelta(scoreLog, period, log, found);
}

// Needs the profile folder besides `songDb` because course names come from score.db, while the
// charts come from library.db.
FetchStatus BmzBackend::lookUpCharts(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                                     const std::vector<UpdateRecord>& records, KnownCharts& known,
                                     std::vector<SongInfo>& songs) const {
    return lookUpBmzSongs(scoreDatabasePath(playerFolder), songDb, records, known, songs);
}

// The plays are read first because they decide which charts to look up. If either step fails the
// whole history is given up, with a message naming the database concerned.
Expected<PlayHistory> BmzBackend::readHistory(const std::filesystem::path& playerFolder,
                                              const std::filesystem::path& songDb, const Period& period,
                                              KnownCharts& known) const {
    const std::filesystem::path scoreDb = scoreDatabasePath(playerFolder);
    HistoryCollector collector;
    // A FetchStatus tests true when it holds a failure, so this branch is the error path.
    if (const FetchStatus status = readBmzHistory(scoreDb, period, collector)) {
        return Failure{status, "score.db の読み込みに失敗したため、全件タイムラインは生成されません。"};
    }
    PlayHistory history = collector.take();
    // No plays in the period is a success, not a failure: the empty history goes back without
    // library.db being read.
    if (history.plays.empty()) {
        logLine(LogTag::Warn, "History is empty.");
        return history;
    }
    if (const FetchStatus status = lookUpBmzSongs(scoreDb, songDb, history.charts, known, history.songs)) {
        return Failure{status,
                       "全件タイムラインの曲情報(library.db)の取得に失敗したため、全件タイムラインは生成されません。"};
    }
    return history;
}

void BmzBackend::saveSnapshot(const std::filesystem::path& playerFolder) const {
    saveBmzSnapshot(playerFolder, m_snapshot);
}

// A profile keeps running totals only, with no dated rows.
std::optional<std::int64_t> BmzBackend::newestStatisticsDate(const std::filesystem::path&) const {
    return std::nullopt;
}

Expected<std::vector<RankingEntry>> BmzBackend::readPlaycounts(const std::filesystem::path& scoreDb) const {
    return readBmzPlaycounts(scoreDb);
}

Expected<CalendarDays> BmzBackend::readCalendarDays(const std::filesystem::path& scoreDb) const {
    return readBmzCalendarDays(scoreDb);
}

TableSearchResult BmzBackend::searchTables(const std::string& playerFolder, SearchButton) const {
    const std::filesystem::path database = songDatabasePath(os::pathFromUtf8(playerFolder));
    // The empty folder needs its own test: its path would be "library.db" in the working
    // directory, where such a file may exist.
    if (playerFolder.empty() || !pathExists(database)) {
        logLine(LogTag::Error, "library.db not found: ", os::utf8FromPath(database));
        return {{}, "library.db が見つかりません", false, {}};
    }
    return listBmzTables(database);
}

std::vector<LevelMap> BmzBackend::readLevelMaps(const std::vector<DifficultyTable>& tables,
                                                const std::filesystem::path& songDb) const {
    return readBmzLevelMaps(tables, songDb);
}

Expected<std::vector<TableListing>> BmzBackend::readTableListings(const std::vector<DifficultyTable>& tables,
                                                                  const std::filesystem::path& songDb) const {
    // Tables that cannot be read do not end the call here: their listings are marked unreadable
    // and a warning is added. Only the next step, which completes the charts' data and drops
    // repeats, can turn into a Failure.
    std::vector<TableListing> listings = readBmzTableListings(tables, songDb);
    if (const FetchStatus status = readBmzListedSongs(songDb, listings)) return songDataFailure(status, songDb);
    return listings;
}

std::vector<std::filesystem::path> BmzBackend::listingSources(const std::vector<DifficultyTable>&,
                                                              const std::filesystem::path& songDb) const {
    // library.db holds the tables as well as the charts.
    return {songDb};
}

// Plays are matched to charts by SHA-256 and a chart without one is passed over, so the listings
// should have gone through readTableListings first, which fills in hashes the tables leave out.
FetchStatus BmzBackend::readStandings(const std::filesystem::path& playerFolder,
                                      std::vector<TableListing>& listings) const {
    return readBmzStandings(scoreDatabasePath(playerFolder), listings);
}
