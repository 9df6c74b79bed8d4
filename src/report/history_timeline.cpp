#include "report/history_timeline.h"

#include <iostream>
#include <optional>
#include <string_view>

#include "base/file_checks.h"
#include "base/warnings.h"
#include "report/report_text.h"
#include "report/timeline_markup.h"
#include "sources/beatoraja/results_history.h"
#include "sources/bmz/chart_info.h"
#include "sources/bmz/play_records.h"
#include "tables/level_matching.h"

namespace {

constexpr std::size_t kHistoryReserve = 512 * 1024;

// The plays and their songs, or nullopt after a failure that was already reported.
struct History {
    std::vector<UpdateRecord> plays;
    std::vector<SongInfo> songs;
};

std::optional<History> readBmzPlays(const std::filesystem::path& songDbPath) {
    const std::filesystem::path scoreDb = std::filesystem::path(settings().playerFolder) / "score.db";
    History history;
    if (readBmzHistory(scoreDb, history.plays)) {
        addWarning("score.db の読み込みに失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    if (history.plays.empty()) {
        std::cerr << "[WARN] History is empty.\n";
        return std::nullopt;
    }
    if (lookUpBmzSongs(scoreDb, songDbPath, history.plays, history.songs)) {
        addWarning("全件タイムラインの曲情報(library.db)の取得に失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    return history;
}

// results.db, written by other tools, when the working folder has one; else the play log
// beatoraja keeps itself in the player folder. nullopt (reported) when there is neither.
std::optional<std::filesystem::path> beatorajaHistoryFile(const std::filesystem::path& resultsPath) {
    if (existsOrThrow(resultsPath)) return resultsPath;
    const std::string& playerFolder = settings().playerFolder;
    const std::filesystem::path playLog = std::filesystem::path(playerFolder) / "scoredatalog.db";
    if (!playerFolder.empty() && existsOrThrow(playLog)) {
        std::cout << "[INFO] results.db not found; reading the play history from scoredatalog.db\n";
        return playLog;
    }
    std::cerr << "[ERROR] results.db not found.\n";
    addWarning("全件タイムライン用の results.db が見つからないため、全件タイムラインは生成されません。\n  " +
               absolutePathOf(resultsPath).string());
    return std::nullopt;
}

std::optional<History> readBeatorajaPlays(const std::filesystem::path& resultsPath,
                                          const std::filesystem::path& songDbPath) {
    const std::optional<std::filesystem::path> historyFile = beatorajaHistoryFile(resultsPath);
    if (!historyFile) return std::nullopt;
    History history;
    const FetchStatus read = *historyFile == resultsPath
                                 ? readResultsHistory(resultsPath, history.plays)
                                 : readScoreDataLogHistory(*historyFile, history.plays);
    if (read) {
        std::cerr << "[ERROR] Fetching history db failed.\n";
        addWarning(historyFile->filename().string() +
                   " の読み込みに失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    if (history.plays.empty()) {
        std::cerr << "[WARN] History is empty.\n";
        return std::nullopt;
    }
    if (lookUpHistorySongs(songDbPath, history.plays, history.songs)) {
        std::cerr << "[ERROR] Resolving history song info failed.\n";
        addWarning("全件タイムラインの曲情報(songdata.db)の取得に失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    return history;
}

// One item per play whose chart is known, keyed by MD5 (the sha256 when the MD5 is empty).
std::vector<TimelineItem> historyItems(const History& history) {
    const SongIndex index = indexSongsBySha256(history.songs);
    std::vector<TimelineItem> items;
    items.reserve(history.plays.size());
    for (const UpdateRecord& play : history.plays) {
        const SongInfo* song = findSong(index, play);
        if (song == nullptr) continue;
        TimelineItem item;
        item.key = song->md5.empty() ? song->sha256 : song->md5;
        item.entry = reportEntryOf(play, *song);
        item.entry.date = play.date;
        items.push_back(std::move(item));
    }
    return items;
}

void appendHistoryStatistics(std::string& text, const ReportEntry& entry, const ReportOptions& options) {
    text.append("                        <span class=\"stat-group\">\n");
    if (options.showMinBp) {
        text.append("                            <span class=\"lamp-bp\">");
        if (entry.bp != kUnknownBp) text.append("BP:").append(std::to_string(entry.bp));
        text.append("</span>\n");
    }
    if (options.showBestScore) {
        text.append("                            <span class=\"lamp-score\">");
        if (entry.notes < 1) {
            text.append("Score:").append(std::to_string(entry.score));
        } else {
            text.append(scoreSummaryText(entry.score, entry.notes));
        }
        text.append("</span>\n");
    }
    text.append("                        </span>\n");
}

}  // namespace

std::filesystem::path absolutePathOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

std::string renderHistoryTimeline(std::vector<TimelineItem>& items, const ReportOptions& options) {
    if (items.empty()) return {};
    std::cout << "[INFO] Assembling full history timeline...\n";
    sortByDate(items);
    std::string text;
    text.reserve(kHistoryReserve);
    std::string previousDate;
    for (const TimelineItem& item : items) {
        appendTimelineItemStart(text, item.entry, timeLabel(item.entry.date, previousDate));
        if (options.showMinBp || options.showBestScore) appendHistoryStatistics(text, item.entry, options);
        appendTimelineItemEnd(text);
    }
    return text;
}

std::string buildHistoryTimeline(const std::filesystem::path& resultsPath, const std::filesystem::path& songDbPath,
                                 const std::vector<DifficultyTable>& tables) {
    const std::optional<History> history = currentBackend() == Backend::BMZ
                                               ? readBmzPlays(songDbPath)
                                               : readBeatorajaPlays(resultsPath, songDbPath);
    if (!history) return {};
    std::vector<TimelineItem> items = historyItems(*history);
    if (items.empty()) return {};
    ReportMap noEntries;
    fetchTableLevels(tables, noEntries, items, songDbPath);
    return renderHistoryTimeline(items, settings().report);
}
