#include "side_reports/playcount_ranking.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string_view>

#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "model/records.h"
#include "report/report_text.h"
#include "sources/player_backend.h"
#include "tables/level_matching.h"

namespace {

constexpr std::size_t kPageReserve = 65536;
// A chain of chart hashes is longer than one SHA-256 in hex.
constexpr std::size_t kChartHashLength = 64;
constexpr std::int32_t kCourseMode = 10000;

constexpr std::string_view kPageHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "    <meta charset=\"UTF-8\">\n"
    "    <title>プレイ回数ランキング</title>\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
    "    <style type=\"text/css\">\n"
    "        * { box-sizing: border-box; }\n"
    "        body {\n"
    "            background-color: #f9f9f9;\n"
    "            color: #333333;\n"
    "            font-family: Arial, sans-serif;\n"
    "            font-size: 13px;\n"
    "            margin: 0;\n"
    "            padding: 20px;\n"
    "            display: flex;\n"
    "            justify-content: center;\n"
    "        }\n"
    "        .container {\n"
    "            width: max-content;\n"
    "            max-width: 100%;\n"
    "            display: flex;\n"
    "            flex-direction: column;\n"
    "        }\n"
    "        h1 {\n"
    "            font-size: 1.2em;\n"
    "            color: #555555;\n"
    "            margin-top: 0;\n"
    "            margin-bottom: 15px;\n"
    "            text-align: center;\n"
    "        }\n"
    "        table {\n"
    "            width: max-content;\n"
    "            min-width: 400px;\n"
    "            border-collapse: collapse;\n"
    "            background: #ffffff;\n"
    "            border: 1px solid #eeeeee;\n"
    "            border-radius: 4px;\n"
    "            overflow: hidden;\n"
    "            box-shadow: 0 1px 2px rgba(0, 0, 0, 0.05);\n"
    "        }\n"
    "        th {\n"
    "            background-color: #dddddd;\n"
    "            color: #333333;\n"
    "            font-weight: bold;\n"
    "            padding: 6px 12px;\n"
    "            text-align: left;\n"
    "            font-size: 0.9em;\n"
    "            border-bottom: 1px solid #cccccc;\n"
    "            white-space: nowrap;\n"
    "        }\n"
    "        td {\n"
    "            padding: 6px 12px;\n"
    "            border-bottom: 1px solid #eeeeee;\n"
    "            color: #333333;\n"
    "            white-space: nowrap;\n"
    "        }\n"
    "        tr:nth-child(even) { background-color: #fcfcfc; }\n"
    "        tr:hover td { background-color: #f5f5f5; }\n"
    "        th:nth-child(1), td:nth-child(1) { text-align: center; width: 45px; color: #666666; "
    "font-weight: bold; }\n"
    "        th:nth-child(2), td:nth-child(2) { text-align: left; font-weight: bold; color: #333333; "
    "padding-right: 15px; }\n"
    "        th:nth-child(3), td:nth-child(3) { text-align: left; }\n"
    "        th:nth-child(4), td:nth-child(4) { text-align: right; width: 90px; "
    "font-variant-numeric: tabular-nums; font-weight: bold; color: #444444; }\n"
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

// The level labels of every chart with an MD5, keyed by it.
ReportMap rankingLevels(const std::vector<SongInfo>& songs, TableLevels& tables) {
    ReportMap levels;
    for (const SongInfo& song : songs) {
        if (!song.md5.empty()) levels.try_emplace(song.md5);
    }
    fetchTableLevels(tables, levels);
    return levels;
}

void appendCell(std::string& page, std::string_view value) {
    page.append("                <td>").append(value).append("</td>\n");
}

std::string renderRanking(const std::vector<RankingEntry>& ranking, const SongIndex& songs,
                          const ReportMap& levels) {
    std::string page;
    page.reserve(kPageReserve);
    page.append(kPageHead);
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

std::string rankingFileName(const PlayerBackend& backend) {
    return std::string("playcount") + backend.texts().fileSuffix + ".html";
}

FetchStatus writePlaycountRanking(const PlayerBackend& backend, const std::filesystem::path& playerFolder,
                                  const std::filesystem::path& songDb, const std::vector<DifficultyTable>& tables) {
    const std::filesystem::path scoreDb = playerFolder / "score.db";
    std::cout << "[INFO] Start generating playcount ranking HTML\n";
    if (!existsOrThrow(scoreDb) || !existsOrThrow(songDb)) {
        std::cerr << "[ERROR] score.db or songdata.db not found.\n";
        return fetchFailure(ENOENT);
    }
    std::vector<RankingEntry> ranking;
    if (const FetchStatus status = backend.readPlaycounts(scoreDb, ranking)) return status;
    if (ranking.empty()) return fetchSuccess();

    std::vector<SongInfo> songs;
    KnownCharts known;
    if (const FetchStatus status = backend.lookUpCharts(playerFolder, songDb, lookupRecords(ranking), known, songs))
        return status;
    TableLevels levels = tableLevelsOf(backend, tables, songDb);
    const std::string page = renderRanking(ranking, indexSongsBySha256(songs), rankingLevels(songs, levels));
    return writePage(rankingFileName(backend), page);
}
