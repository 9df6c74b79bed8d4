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

// One listed play, as the values of its item read it; `timeLabel` and `clear` are the ones every
// timeline item starts with (addTimelineItemStart).
struct UpdateItem {
    const ReportEntry& entry;
    Updates updates;
    std::string_view timeLabel;
    std::int32_t clear;
    const std::vector<std::string>& levels;
};

void appendLampChange(PageStream& value, const UpdateItem& item) {
    if (item.updates.lamp && !isFirstFailure(item.entry.oldClear, item.entry.clear))
        appendLampBoxes(value, item.entry.oldClear, item.entry.clear);
}

void appendBp(PageStream& value, const UpdateItem& item) {
    if (item.entry.bp != kUnknownBp) value.append("BP:").appendNumber(item.entry.bp);
}

// A lamp update speaks for itself; the differences are shown only for plays without one.
void appendBpDifference(PageStream& value, const UpdateItem& item) {
    const ReportEntry& entry = item.entry;
    if (entry.bp != kUnknownBp && item.updates.bp && !item.updates.lamp) {
        value.append("<span class=\"diff-minus\">(-")
            .appendNumber(std::int64_t{entry.oldBp} - entry.bp)
            .append(")</span>");
    }
}

void appendScore(PageStream& value, const UpdateItem& item) {
    if (item.entry.notes > 0) appendScoreSummary(value, item.entry.score, item.entry.notes);
}

void appendScoreDifference(PageStream& value, const UpdateItem& item) {
    const ReportEntry& entry = item.entry;
    if (entry.notes > 0 && item.updates.score && !item.updates.lamp) {
        value.append("<span class=\"diff-plus\">(+")
            .appendNumber(std::int64_t{entry.score} - entry.oldScore)
            .append(")</span>");
    }
}

ItemLayout<UpdateItem> updateItemLayout(const ReportOptions& options) {
    ItemLayout<UpdateItem> layout;
    addTimelineItemStart(
        layout, [](PageStream& value, const UpdateItem& item) { appendJoinedLevels(value, item.levels); },
        [](PageStream& value, const UpdateItem& item) { appendTimelineTitle(value, item.entry.title); });
    if (options.showLampTransition)
        layout.text("                        <span class=\"lamp-change\">")
            .value(appendLampChange)
            .text("</span>\n");
    if (options.showMinBp || options.showBestScore) {
        layout.text("                        <span class=\"stat-group\">\n");
        // The difference beside a BP or a score is a value of its own: long views repeat few texts.
        if (options.showMinBp)
            layout.text("                            <span class=\"stat-text bp-text\">")
                .value(appendBp)
                .value(appendBpDifference)
                .text("</span>\n");
        if (options.showBestScore)
            layout.text("                            <span class=\"stat-text sc-text\">")
                .value(appendScore)
                .value(appendScoreDifference)
                .text("</span>\n");
        layout.text("                        </span>\n");
    }
    addTimelineItemEnd(layout);
    return layout;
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
    const ItemLayout<UpdateItem> layout = updateItemLayout(options);
    return appendTimelineView(page, frame, layout.parts(), listedCount, [&](ItemSink& sink) {
        TimeLabels labels;
        for (const TimelineItem& item : items) {
            const ReportEntry& entry = item.entry;
            const Updates updates = updatesOf(entry, options);
            if (!listed(updates)) continue;
            layout.write(sink, UpdateItem{entry, updates, labels.next(entry.date), entry.clear,
                                          levelsOf(item, entries)});
        }
    });
}
