#include "side_reports/playcount_ranking.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>
#include <string_view>

#include <sqlite3.h>

#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "config/settings.h"
#include "model/records.h"
#include "report/report_text.h"
#include "side_reports/assets/playcount_ranking.css.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/beatoraja/song_lookup.h"
#include "sources/bmz/chart_info.h"
#include "sources/bmz/database.h"
#include "tables/level_matching.h"

namespace {

constexpr const char* kBeatorajaRankingSql =
    "SELECT sha256, playcount FROM score ORDER BY playcount DESC LIMIT 50;";
constexpr const char* kBmzRankingSql =
    "SELECT chart_sha256, SUM(play_count) AS pc FROM score_best GROUP BY chart_sha256 ORDER BY pc DESC LIMIT "
    "?1;";
constexpr std::size_t kPageReserve = 65536;
// A chain of chart hashes is longer than one SHA-256 in hex.
constexpr std::size_t kChartHashLength = 64;
constexpr std::int32_t kCourseMode = 10000;

// The style sheet (kPlaycountRankingCss) goes between these two, on lines of its own.
constexpr std::string_view kPageHeadBeforeStyle =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "    <meta charset=\"UTF-8\">\n"
    "    <title>プレイ回数ランキング</title>\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
    "    <style type=\"text/css\">\n";
constexpr std::string_view kPageHeadAfterStyle =
    "\n"
    "    </style>\n"
    "</head>\n"
    "<body>\n"
    "\n"
    "<div class=\"container\">\n"
    "    <h1>プレイ回数ランキング</h1>\n"
    "    <table>\n"
    "        <thead>\n"
    "            <tr>\n"
    "                <th></th>\n"
    "                <th>難易度</th>\n"
    "                <th>タイトル</th>\n"
    "                <th>プレイ回数</th>\n"
    "            </tr>\n"
    "        </thead>\n"
    "        <tbody>\n";

constexpr std::string_view kPageTail = "        </tbody>\n    </table>\n</div>\n\n</body>\n</html>\n";

std::int32_t clampedPlayCount(std::int64_t count) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

// Reading stops quietly at a statement that does not prepare or step: the rows so far are the ranking.
FetchStatus readBeatorajaPlaycounts(const std::filesystem::path& scoreDb,
                                    std::vector<RankingEntry>& ranking) {
    SqliteConnection db;
    if (openBeatorajaDatabase(scoreDb, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Failed to open score.db: " << sqliteErrorMessage(db.get()) << '\n';
        return fetchFailure(EIO);
    }
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kBeatorajaRankingSql, statement) != SQLITE_OK || !statement)
        return fetchSuccess();
    stepRows(statement.get(), [&] {
        ranking.push_back({columnText(statement.get(), 0), columnInt(statement.get(), 1)});
    });
    return fetchSuccess();
}

FetchStatus readPlaycounts(const std::filesystem::path& scoreDb, std::vector<RankingEntry>& ranking) {
    if (currentBackend() == Backend::BMZ) return readBmzPlaycounts(scoreDb, ranking);
    return readBeatorajaPlaycounts(scoreDb, ranking);
}

// Records that carry only the hash, for the song lookups of the update report.
std::vector<UpdateRecord> lookupRecords(const std::vector<RankingEntry>& ranking) {
    std::vector<UpdateRecord> records;
    records.reserve(ranking.size());
    for (const RankingEntry& entry : ranking) {
        UpdateRecord record;
        record.chartHash = entry.chartHash;
        record.mode = entry.chartHash.size() > kChartHashLength ? kCourseMode : 0;
        record.date = 0;
        records.push_back(std::move(record));
    }
    return records;
}

FetchStatus lookUpRankingSongs(const std::filesystem::path& scoreDb, const std::filesystem::path& songDb,
                               const std::vector<RankingEntry>& ranking, std::vector<SongInfo>& songs) {
    const std::vector<UpdateRecord> records = lookupRecords(ranking);
    if (currentBackend() == Backend::BMZ) return lookUpBmzSongs(scoreDb, songDb, records, songs);
    return lookUpSongs(songDb, records, songs);
}

// The level labels of every chart with an MD5, keyed by it.
ReportMap rankingLevels(const std::vector<SongInfo>& songs, const std::vector<DifficultyTable>& tables,
                        const std::filesystem::path& songDb) {
    ReportMap levels;
    for (const SongInfo& song : songs) {
        if (!song.md5.empty()) levels.try_emplace(song.md5);
    }
    std::vector<TimelineItem> noTimeline;
    fetchTableLevels(tables, levels, noTimeline, songDb);
    return levels;
}

void appendCell(std::string& page, std::string_view value) {
    page.append("                <td>").append(value).append("</td>\n");
}

std::string renderRanking(const std::vector<RankingEntry>& ranking, const SongIndex& songs,
                          const ReportMap& levels) {
    std::string page;
    page.reserve(kPageReserve);
    page.append(kPageHeadBeforeStyle).append(kPlaycountRankingCss).append(kPageHeadAfterStyle);
    int rank = 0;
    for (const RankingEntry& entry : ranking) {
        std::string title = "Unknown Song";
        std::string levelText;
        if (const auto song = songs.find(entry.chartHash); song != songs.end()) {
            title = entryTitle(*song->second);
            if (const auto found = levels.find(song->second->md5); found != levels.end()) {
                levelText = joinLevels(found->second.levels);
            }
        }
        page.append("            <tr>\n");
        appendCell(page, std::to_string(++rank));
        appendCell(page, escapeHtml(levelText));
        appendCell(page, escapeHtml(title));
        appendCell(page, std::to_string(entry.playCount));
        page.append("            </tr>\n");
    }
    page.append(kPageTail);
    return page;
}

// A page that could not be written completely leaves the older one in place.
FetchStatus writePage(const std::string& fileName, std::string_view page) {
    switch (writeFileAtomically(fileName, page)) {
        case AtomicFile::Result::Committed:
            std::cout << "[INFO] Successfully generated " << fileName << '\n';
            return fetchSuccess();
        case AtomicFile::Result::WriteFailed:
            std::cerr << "[ERROR] Failed to write " << fileName << ".\n";
            return fetchFailure(EIO);
        // A folder or a read-only entry under the page's name only shows when the page takes it.
        case AtomicFile::Result::OpenFailed:
        case AtomicFile::Result::RenameFailed:
            break;
    }
    std::cerr << "[ERROR] Failed to open " << fileName << " for writing.\n";
    return fetchFailure(EIO);
}

}  // namespace

std::string rankingFileName() {
    return currentBackend() == Backend::BMZ ? "playcount_bmz.html" : "playcount.html";
}

FetchStatus readBmzPlaycounts(const std::filesystem::path& scoreDb, std::vector<RankingEntry>& ranking) {
    SqliteConnection db;
    if (!openDatabase(db, scoreDb)) return fetchFailure(EIO);
    SqliteStatement statement;
    if (!prepareStatement(db.get(), kBmzRankingSql, statement)) return fetchFailure(EIO);
    sqlite3_bind_int(statement.get(), 1, kRankingLength);
    const int result = stepRows(statement.get(), [&] {
        ranking.push_back(
            {columnText(statement.get(), 0), clampedPlayCount(columnInt64(statement.get(), 1))});
    });
    return result == SQLITE_DONE ? fetchSuccess() : fetchFailure(EIO);
}

FetchStatus writePlaycountRanking(const std::filesystem::path& scoreDb, const std::filesystem::path& songDb,
                                  const std::vector<DifficultyTable>& tables) {
    std::cout << "[INFO] Start generating playcount ranking HTML\n";
    if (!existsOrThrow(scoreDb) || !existsOrThrow(songDb)) {
        std::cerr << "[ERROR] score.db or songdata.db not found.\n";
        return fetchFailure(ENOENT);
    }
    std::vector<RankingEntry> ranking;
    if (const FetchStatus status = readPlaycounts(scoreDb, ranking)) return status;
    if (ranking.empty()) return fetchSuccess();

    std::vector<SongInfo> songs;
    if (const FetchStatus status = lookUpRankingSongs(scoreDb, songDb, ranking, songs)) return status;
    const ReportMap levels = rankingLevels(songs, tables, songDb);
    const std::string page = renderRanking(ranking, indexSongsBySha256(songs), levels);
    return writePage(rankingFileName(), page);
}
