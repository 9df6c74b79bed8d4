#include "pipeline/full_history.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/warnings.h"
#include "report/report_text.h"
#include "report/timeline_markup.h"

namespace {

// Songs labelled per round of level matching: enough to keep the workers busy, few enough that
// their label lists stay small.
constexpr std::size_t kLabelBatch = 8192;

// One item per play whose chart is known, oldest first (plays of the same second in no defined
// order), made in the plays' own memory: each names its song instead of its chart, found once
// per chart.
std::vector<HistoryItem> historyItems(PlayHistory& history) {
    const std::vector<std::uint32_t> songOfChart = songOfEachChart(history.charts, history.songs);
    std::vector<HistoryItem> items = std::move(history.plays);
    std::size_t kept = 0;
    for (const HistoryPlay& play : items) {
        const std::uint32_t song = songOfChart[play.chart];
        if (song == kNoSong) continue;
        items[kept] = play;
        items[kept++].chart = song;
    }
    items.resize(kept);
    sortByDate(items);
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
    logLine(LogTag::Info, "Start fetching difficulty from tables");
    std::vector<bool> played(songs.size(), false);
    for (const HistoryItem& item : items) played[item.chart] = true;
    std::vector<std::string> labels(songs.size());
    std::vector<std::uint32_t> batch;
    std::vector<std::vector<LevelId>> lists;
    std::vector<LevelWorkItem> work;
    const auto labelBatch = [&] {
        lists.assign(batch.size(), {});
        work.clear();
        for (std::size_t i = 0; i < batch.size(); ++i)
            work.push_back({&levelKeyOf(songs[batch[i]]), &lists[i]});
        levels.match(work);
        for (std::size_t i = 0; i < batch.size(); ++i)
            labels[batch[i]] = escapeHtml(joinLevels(levels.names(), lists[i]));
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

}  // namespace

std::optional<HistoryView> readFullHistory(const PlayerBackend& backend, const std::filesystem::path& playerFolder,
                                           const std::filesystem::path& songDb, const Period& period,
                                           TableLevels& levels, KnownCharts& known) {
    Expected<PlayHistory> history = backend.readHistory(playerFolder, songDb, period, known);
    if (!history) {
        addWarning(history.failure().detail);
        return std::nullopt;
    }
    HistoryView view;
    view.items = historyItems(*history);
    if (view.items.empty()) return std::nullopt;
    view.labels = songLabels(history->songs, view.items, levels);
    view.songs = std::move(history->songs);
    return view;
}
