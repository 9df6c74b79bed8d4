/*
 * Turns the player's play counts into a static HTML table of rank, level, title and count. The
 * hashes read from the score database are looked up in the song database, the songs found there
 * supply titles and MD5s, and the MD5s lead to the table levels. Score data is keyed by SHA-256
 * and levels by MD5, so the song lookup has to come between the two. The page is built completely
 * in memory and then handed over in one atomic write, so a failure at an earlier step leaves the
 * older page alone.
 */
#include "side_reports/playcount_ranking.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "base/file_checks.h"
#include "base/log.h"
#include "model/records.h"
#include "os/utf8_path.h"
#include "report/page_file.h"
#include "report/report_text.h"
#include "side_reports/assets/playcount_ranking.css.h"
#include "sources/player_backend.h"
#include "tables/level_matching.h"

namespace {

// A starting capacity that spares the string repeated growth, not a limit: a longer page still
// fits.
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
    "<main class=\"container\">\n"
    "    <h1>プレイ回数ランキング</h1>\n"
    "    <table>\n"
    "        <thead>\n"
    "            <tr>\n"
    "                <th>順位</th>\n"
    "                <th>難易度</th>\n"
    "                <th>タイトル</th>\n"
    "                <th>プレイ回数</th>\n"
    "            </tr>\n"
    "        </thead>\n"
    "        <tbody>\n";

constexpr std::string_view kPageTail = "        </tbody>\n    </table>\n</main>\n\n</body>\n</html>\n";

// Records that carry only the hash, for the song lookups of the update report.
std::vector<UpdateRecord> lookupRecords(const std::vector<RankingEntry>& ranking) {
    std::vector<UpdateRecord> records;
    records.reserve(ranking.size());
    // The hash length alone tells a course from a chart: 64 characters give mode 0, while two
    // chained hashes, 128 characters, give kCourseMode.
    for (const RankingEntry& entry : ranking) {
        UpdateRecord record;
        record.chartHash = entry.chartHash;
        record.mode = entry.chartHash.size() > kChartHashLength ? kCourseMode : 0;
        record.date = 0;
        records.push_back(std::move(record));
    }
    return records;
}

// The level labels of every chart with an MD5, keyed by it.
ReportMap rankingLevels(const std::vector<SongInfo>& songs, TableLevels& tables) {
    ReportMap levels;
    for (const SongInfo& song : songs) {
        // Songs without an MD5 are left out, as they would all meet under one empty key.
        // try_emplace() keeps a single entry when two songs share an MD5.
        if (!song.md5.empty()) levels.try_emplace(song.md5);
    }
    // Fills in the entries made above, so the keys have to be in place before this call.
    fetchTableLevels(tables, levels);
    return levels;
}

// Puts the value in as it stands. Text from outside must go through escapeHtml() first; ranks and
// formatted counts need no escaping.
void appendCell(std::string& page, std::string_view value) {
    page.append("                <td>").append(value).append("</td>\n");
}

std::string renderRanking(const std::vector<RankingEntry>& ranking, const SongIndex& songs,
                          const ReportMap& levels, const LevelNames& names) {
    std::string page;
    page.reserve(kPageReserve);
    page.append(kPageHeadBeforeStyle).append(kPlaycountRankingCss).append(kPageHeadAfterStyle);
    // Tied counts share the better rank, and the next count's rank skips past them: 1, 2, 2, 4.
    std::size_t rank = 0;
    for (std::size_t position = 0; position < ranking.size(); ++position) {
        const RankingEntry& entry = ranking[position];
        // Testing position 0 first keeps ranking[position - 1] inside the vector. Ties are found
        // only between neighbours, so equal counts must arrive next to each other: for 90, 70, 70,
        // 50 position 2 keeps rank 2 and position 3 gets rank 4.
        if (position == 0 || entry.playCount != ranking[position - 1].playCount) rank = position + 1;
        // A chart the song database does not know keeps this title and an empty level cell. Its
        // row is still drawn, so the ranks show no unexplained gap.
        std::string title = "Unknown Song";
        std::string levelText;
        if (const auto song = songs.find(entry.chartHash); song != songs.end()) {
            title = entryTitle(*song->second);
            if (const auto found = levels.find(song->second->md5); found != levels.end()) {
                levelText = joinLevels(names, found->second.levels);
            }
        }
        page.append("            <tr>\n");
        appendCell(page, std::to_string(rank));
        appendCell(page, escapeHtml(levelText));
        appendCell(page, escapeHtml(title));
        appendCell(page, formatThousands(entry.playCount));
        page.append("            </tr>\n");
    }
    page.append(kPageTail);
    return page;
}

// A page that could not be written completely leaves the older one in place.
FetchStatus writePage(const std::string& fileName, std::string_view page) {
    // The two messages tell a failed write from a file that could not be opened, but the caller
    // gets EIO for both.
    if (!pageCommitted(writeFileAtomically(os::pathFromUtf8(fileName), page),
                       {"[ERROR] Failed to write " + fileName + ".",
                        "[ERROR] Failed to open " + fileName + " for writing."}))
        return fetchFailure(EIO);
    logLine(LogTag::Info, "Successfully generated ", fileName);
    return fetchSuccess();
}

}  // namespace

std::string rankingFileName(const PlayerBackend& backend) {
    return std::string("playcount") + backend.texts().fileSuffix + ".html";
}

FetchStatus writePlaycountRanking(const PlayerBackend& backend, const std::filesystem::path& playerFolder,
                                  const std::filesystem::path& songDb, const std::vector<DifficultyTable>& tables) {
    const std::filesystem::path scoreDb = backend.scoreDatabasePath(playerFolder);
    logLine(LogTag::Info, "Start generating playcount ranking HTML");
    if (!existsOrThrow(scoreDb) || !existsOrThrow(songDb)) {
        logLine(LogTag::Error, "score.db or songdata.db not found.");
        return fetchFailure(ENOENT);
    }
    const Expected<std::vector<RankingEntry>> read = backend.readPlaycounts(scoreDb);
    if (!read) return read.failure().status;
    const std::vector<RankingEntry>& ranking = *read;
    // Leaves before the song lookup, and any page from an earlier run stays on disk.
    if (ranking.empty()) return fetchSuccess();

    std::vector<SongInfo> songs;
    KnownCharts known;
    // A FetchStatus converts to true on failure, so this branch is the error path.
    if (const FetchStatus status = backend.lookUpCharts(playerFolder, songDb, lookupRecords(ranking), known, songs))
        return status;
    TableLevels levels = tableLevelsOf(backend, tables, songDb);
    const std::string page =
        renderRanking(ranking, indexSongsBySha256(songs), rankingLevels(songs, levels), levels.names());
    return writePage(rankingFileName(backend), page);
}
