#include "report/update_timeline.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "report/report_text.h"
#include "report/row_markup.h"
#include "report/timeline_markup.h"

namespace {

struct Updates {
    bool lamp = false;
    bool bp = false;
    bool score = false;
};

Updates updatesOf(const ReportEntry& entry, const ReportOptions& options) {
    Updates updates;
    updates.lamp = entry.oldClear < entry.clear && lampOption(entry.clear, options).value_or(true);
    updates.bp = options.bpSection && lowersKnownBp(entry);
    updates.score = options.scoreSection && raisesEarlierScore(entry);
    return updates;
}

const std::vector<std::string>& levelsOf(const TimelineItem& item, const ReportMap& entries) {
    if (!item.entry.levels.empty()) return item.entry.levels;
    const auto line = entries.find(item.key);
    return line != entries.end() ? line->second.levels : item.entry.levels;
}

bool listed(const Updates& updates) {
    return updates.lamp || updates.bp || updates.score;
}

ItemLayout updateItemLayout(const ReportOptions& options) {
    ItemLayout layout;
    addTimelineItemStart(layout);
    if (options.showLampTransition)
        layout.text("                        <span class=\"lamp-change\">").value().text("</span>\n");
    if (options.showMinBp || options.showBestScore) {
        layout.text("                        <span class=\"stat-group\">\n");
        // The difference beside a BP or a score is a value of its own: long views repeat few texts.
        if (options.showMinBp)
            layout.text("                            <span class=\"stat-text bp-text\">")
                .value()
                .value()
                .text("</span>\n");
        if (options.showBestScore)
            layout.text("                            <span class=\"stat-text sc-text\">")
                .value()
                .value()
                .text("</span>\n");
        layout.text("                        </span>\n");
    }
    addTimelineItemEnd(layout);
    return layout;
}

// A lamp update speaks for itself; the differences are shown only for plays without one.
void appendStatistics(ItemSink& item, const ReportEntry& entry, const Updates& updates,
                      const ReportOptions& options) {
    if (options.showLampTransition) {
        PageStream& lampChange = item.nextValue();
        if (updates.lamp && !isFirstFailure(entry.oldClear, entry.clear))
            appendLampBoxes(lampChange, entry.oldClear, entry.clear);
    }
    if (options.showMinBp) {
        PageStream& bp = item.nextValue();
        if (entry.bp != kUnknownBp) bp.append("BP:").appendNumber(entry.bp);
        PageStream& difference = item.nextValue();
        if (entry.bp != kUnknownBp && updates.bp && !updates.lamp) {
            difference.append("<span class=\"diff-minus\">(-")
                .appendNumber(std::int64_t{entry.oldBp} - entry.bp)
                .append(")</span>");
        }
    }
    if (options.showBestScore) {
        PageStream& score = item.nextValue();
        if (entry.notes > 0) appendScoreSummary(score, entry.score, entry.notes);
        PageStream& difference = item.nextValue();
        if (entry.notes > 0 && updates.score && !updates.lamp) {
            difference.append("<span class=\"diff-plus\">(+")
                .appendNumber(std::int64_t{entry.score} - entry.oldScore)
                .append(")</span>");
        }
    }
}

}  // namespace

bool appendUpdateTimeline(PageStream& page, const ViewFrame& frame, std::vector<TimelineItem>& items,
                          const ReportMap& entries, const ReportOptions& options) {
    if (items.empty()) return false;
    std::cout << "[INFO] Assembling timeline string...\n";
    sortByDate(items);
    const auto listedCount =
        static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const TimelineItem& item) {
            return listed(updatesOf(item.entry, options));
        }));
    if (listedCount == 0) return false;
    return appendTimelineView(page, frame, updateItemLayout(options), listedCount, [&](ItemSink& sink) {
        TimeLabels labels;
        for (const TimelineItem& item : items) {
            const ReportEntry& entry = item.entry;
            const Updates updates = updatesOf(entry, options);
            if (!listed(updates)) continue;
            appendTimelineItemStart(sink, entry.clear, labels.next(entry.date));
            appendJoinedLevels(sink.nextValue(), levelsOf(item, entries));
            appendTimelineTitle(sink.nextValue(), entry.title);
            appendStatistics(sink, entry, updates, options);
            sink.endItem();
        }
    });
}
