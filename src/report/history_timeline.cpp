/*
 * Writes the full play history as a timeline. One layout is built from the options, and then every
 * play goes through it, slot by slot, into the sink that appendTimelineView hands to the callback.
 * A HistoryRow ties a play to its song and level labels, and the writers take their texts from it.
 * Chart and BP keys let a sink that keeps values skip rendering a title, label or BP again.
 */
#include "report/history_timeline.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "report/report_text.h"

namespace {

// One play, as the values of its item read it: `timeLabel` and `clear` for the start every
// timeline item shares (addTimelineItemStart), `levels` the song's escaped level labels.
struct HistoryRow {
    TimeLabel timeLabel;
    std::int32_t clear;
    // The references and `levels` borrow from the HistoryView, so a row must not outlive it.
    const HistoryItem& play;
    const SongInfo& song;
    std::string_view levels;
};

void appendHistoryBp(PageStream& value, const HistoryRow& row) {
    if (row.play.bp != kUnknownBp) value.append("BP:").appendNumber(row.play.bp);
}

// An unknown BP gets a key too, which is sound because its value is always the same empty text.
std::optional<std::uint64_t> historyBpKey(const HistoryRow& row) {
    return static_cast<std::uint32_t>(row.play.bp);
}

// Without a note count of at least 1 the plain score is shown instead of the summary.
void appendHistoryScore(PageStream& value, const HistoryRow& row) {
    if (row.song.notes < 1) {
        value.append("Score:").appendNumber(row.play.score);
    } else {
        appendScoreSummary(value, row.play.score, row.song.notes);
    }
}

ItemLayout<HistoryRow> historyItemLayout(const ReportOptions& options) {
    ItemLayout<HistoryRow> layout;
    // Both the labels and the title are the song's.
    const auto songKey = [](const HistoryRow& row) -> std::optional<std::uint64_t> { return row.play.chart; };
    addTimelineItemStart(
        layout, [](PageStream& value, const HistoryRow& row) { value.append(row.levels); }, songKey,
        [](PageStream& value, const HistoryRow& row) {
            appendTimelineTitle(value, row.song.title, row.song.subtitle);
        },
        songKey);
    // The group's span is left out when neither value would stand in it.
    if (options.showMinBp || options.showBestScore) {
        layout.text("                        <span class=\"stat-group\">\n");
        if (options.showMinBp)
            layout.text("                            <span class=\"lamp-bp\">")
                .value(appendHistoryBp, historyBpKey)
                .text("</span>\n");
        // The score has no key: its text depends on the song's note count as well, so equal scores
        // may differ in text.
        if (options.showBestScore)
            layout.text("                            <span class=\"lamp-score\">")
                .value(appendHistoryScore)
                .text("</span>\n");
        layout.text("                        </span>\n");
    }
    addTimelineItemEnd(layout);
    return layout;
}

}  // namespace

bool appendHistoryTimeline(PageStream& page, const ViewFrame& frame, const HistoryView& history,
                           const ReportOptions& options) {
    const std::vector<SongInfo>& songs = history.songs;
    const std::vector<std::string>& labels = history.labels;
    const std::vector<HistoryItem>& items = history.items;
    logLine(LogTag::Info, "Assembling full history timeline...");
    const ItemLayout<HistoryRow> layout = historyItemLayout(options);
    return appendTimelineView(page, frame, layout.parts(), items.size(), [&](ItemSink& sink) {
        TimeLabels timeLabels;
        for (const HistoryItem& item : items) {
            // `chart` indexes both vectors unchecked, so it must be below the size of each.
            layout.write(sink, HistoryRow{timeLabels.next(item.date), item.clear, item, songs[item.chart],
                                          labels[item.chart]});
        }
    });
}
