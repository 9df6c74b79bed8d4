#include "report/history_timeline.h"

#include <iostream>
#include <string>

#include "report/report_text.h"

namespace {

ItemLayout historyItemLayout(const ReportOptions& options) {
    ItemLayout layout;
    addTimelineItemStart(layout);
    if (options.showMinBp || options.showBestScore) {
        layout.text("                        <span class=\"stat-group\">\n");
        if (options.showMinBp)
            layout.text("                            <span class=\"lamp-bp\">").value().text("</span>\n");
        if (options.showBestScore)
            layout.text("                            <span class=\"lamp-score\">").value().text("</span>\n");
        layout.text("                        </span>\n");
    }
    addTimelineItemEnd(layout);
    return layout;
}

void appendHistoryStatistics(ItemSink& sink, const HistoryItem& item, std::int32_t notes,
                             const ReportOptions& options) {
    if (options.showMinBp) {
        PageStream& bp = sink.nextValue();
        if (item.bp != kUnknownBp) bp.append("BP:").appendNumber(item.bp);
    }
    if (options.showBestScore) {
        PageStream& score = sink.nextValue();
        if (notes < 1) {
            score.append("Score:").appendNumber(item.score);
        } else {
            appendScoreSummary(score, item.score, notes);
        }
    }
}

}  // namespace

bool appendHistoryTimeline(PageStream& page, const ViewFrame& frame, const HistoryView& history,
                           const ReportOptions& options) {
    const std::vector<SongInfo>& songs = history.songs;
    const std::vector<std::string>& labels = history.labels;
    const std::vector<HistoryItem>& items = history.items;
    std::cout << "[INFO] Assembling full history timeline...\n";
    return appendTimelineView(page, frame, historyItemLayout(options), items.size(), [&](ItemSink& sink) {
        TimeLabels timeLabels;
        for (const HistoryItem& item : items) {
            const SongInfo& song = songs[item.song];
            appendTimelineItemStart(sink, item.clear, timeLabels.next(item.date));
            sink.nextValue().append(labels[item.song]);
            appendTimelineTitle(sink.nextValue(), song.title, song.subtitle);
            appendHistoryStatistics(sink, item, song.notes, options);
            sink.endItem();
        }
    });
}
