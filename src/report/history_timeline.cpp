#include "report/history_timeline.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_checks.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "report/report_text.h"
#include "report/timeline_markup.h"
#include "sources/beatoraja/results_history.h"
#include "sources/bmz/chart_info.h"
#include "sources/bmz/play_records.h"
#include "tables/level_matching.h"

namespace {

// Songs labelled per round of level matching: enough to keep the workers busy, few enough that
// their label lists stay small.
constexpr std::size_t kLabelBatch = 8192;

// The plays and their songs, or nullopt after a failure that was already reported.
struct History {
    std::vector<UpdateRecord> plays;
    std::vector<SongInfo> songs;
};

std::optional<History> readBmzPlays(const std::filesystem::path& songDbPath, KnownCharts& known) {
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
    if (lookUpBmzSongs(scoreDb, songDbPath, history.plays, known, history.songs)) {
        addWarning(
            "全件タイムラインの曲情報(library.db)の取得に失敗したため、全件タイムラインは生成されません。");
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
                                          const std::filesystem::path& songDbPath, KnownCharts& known) {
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
    if (lookUpHistorySongs(songDbPath, history.plays, known, history.songs)) {
        std::cerr << "[ERROR] Resolving history song info failed.\n";
        addWarning(
            "全件タイムラインの曲情報(songdata.db)の取得に失敗したため、全件タイムラインは生成されません。");
        return std::nullopt;
    }
    return history;
}

// One play of the view: its song (a position in the history's songs) and what it reached.
struct HistoryItem {
    std::uint32_t song;
    std::int32_t clear;
    std::int32_t bp;
    std::int32_t score;
    std::int32_t date;
};

// One item per play whose chart is known, oldest first (plays of the same second in no defined
// order). The plays are released on the way.
std::vector<HistoryItem> historyItems(History& history) {
    const SongIndex index = indexSongsBySha256(history.songs);
    std::vector<HistoryItem> items;
    items.reserve(history.plays.size());
    for (const UpdateRecord& play : history.plays) {
        const SongInfo* song = findSong(index, play);
        if (song == nullptr) continue;
        const auto position = static_cast<std::uint32_t>(song - history.songs.data());
        items.push_back(HistoryItem{position, play.clear, play.bp, play.score, play.date});
    }
    std::vector<UpdateRecord>().swap(history.plays);
    std::sort(items.begin(), items.end(),
              [](const HistoryItem& a, const HistoryItem& b) { return a.date < b.date; });
    return items;
}

// The level key of a song: its MD5, or its sha256 when it has none.
const std::string& levelKeyOf(const SongInfo& song) {
    return song.md5.empty() ? song.sha256 : song.md5;
}

// The escaped, joined level labels of every song some item plays ("" for the others). Each song
// is matched once, however often it was played.
std::vector<std::string> songLabels(const std::vector<SongInfo>& songs, const std::vector<HistoryItem>& items,
                                    TableLevels& levels) {
    std::cout << "[INFO] Start fetching difficulty from tables\n";
    std::vector<bool> played(songs.size(), false);
    for (const HistoryItem& item : items) played[item.song] = true;
    std::vector<std::string> labels(songs.size());
    std::vector<std::uint32_t> batch;
    std::vector<std::vector<LevelLabel>> lists;
    std::vector<LevelWorkItem> work;
    const auto labelBatch = [&] {
        lists.assign(batch.size(), {});
        work.clear();
        for (std::size_t i = 0; i < batch.size(); ++i)
            work.push_back({&levelKeyOf(songs[batch[i]]), &lists[i]});
        levels.match(work);
        for (std::size_t i = 0; i < batch.size(); ++i) labels[batch[i]] = escapeHtml(joinLevels(lists[i]));
        batch.clear();
    };
    for (std::uint32_t song = 0; song < songs.size(); ++song) {
        if (!played[song]) continue;
        batch.push_back(song);
        if (batch.size() == kLabelBatch) labelBatch();
    }
    if (!batch.empty()) labelBatch();
    return labels;
}

// One play, as the values of its item read it: `timeLabel` and `clear` for the start every
// timeline item shares (addTimelineItemStart), `levels` the song's escaped level labels.
struct HistoryRow {
    std::string_view timeLabel;
    std::int32_t clear;
    const HistoryItem& play;
    const SongInfo& song;
    std::string_view levels;
};

void appendHistoryBp(PageStream& value, const HistoryRow& row) {
    if (row.play.bp != kUnknownBp) value.append("BP:").appendNumber(row.play.bp);
}

void appendHistoryScore(PageStream& value, const HistoryRow& row) {
    if (row.song.notes < 1) {
        value.append("Score:").appendNumber(row.play.score);
    } else {
        appendScoreSummary(value, row.play.score, row.song.notes);
    }
}

ItemLayout<HistoryRow> historyItemLayout(const ReportOptions& options) {
    ItemLayout<HistoryRow> layout;
    addTimelineItemStart(
        layout, [](PageStream& value, const HistoryRow& row) { value.append(row.levels); },
        [](PageStream& value, const HistoryRow& row) {
            appendTimelineTitle(value, row.song.title, row.song.subtitle);
        });
    if (options.showMinBp || options.showBestScore) {
        layout.text("                        <span class=\"stat-group\">\n");
        if (options.showMinBp)
            layout.text("                            <span class=\"lamp-bp\">")
                .value(appendHistoryBp)
                .text("</span>\n");
        if (options.showBestScore)
            layout.text("                            <span class=\"lamp-score\">")
                .value(appendHistoryScore)
                .text("</span>\n");
        layout.text("                        </span>\n");
    }
    addTimelineItemEnd(layout);
    return layout;
}

bool renderHistoryTimeline(PageStream& page, const ViewFrame& frame, const std::vector<SongInfo>& songs,
                           const std::vector<HistoryItem>& items, const std::vector<std::string>& labels,
                           const ReportOptions& options) {
    std::cout << "[INFO] Assembling full history timeline...\n";
    const ItemLayout<HistoryRow> layout = historyItemLayout(options);
    return appendTimelineView(page, frame, layout.parts(), items.size(), [&](ItemSink& sink) {
        TimeLabels timeLabels;
        for (const HistoryItem& item : items) {
            layout.write(sink, HistoryRow{timeLabels.next(item.date), item.clear, item, songs[item.song],
                                          labels[item.song]});
        }
    });
}

}  // namespace

std::filesystem::path absolutePathOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

bool appendHistoryTimeline(PageStream& page, const ViewFrame& frame, const std::filesystem::path& resultsPath,
                           const std::filesystem::path& songDbPath, TableLevels& levels, KnownCharts& known) {
    std::optional<History> history = currentBackend() == Backend::BMZ
                                         ? readBmzPlays(songDbPath, known)
                                         : readBeatorajaPlays(resultsPath, songDbPath, known);
    if (!history) return false;
    const std::vector<HistoryItem> items = historyItems(*history);
    if (items.empty()) return false;
    const std::vector<std::string> labels = songLabels(history->songs, items, levels);
    return renderHistoryTimeline(page, frame, history->songs, items, labels, settings().report);
}
