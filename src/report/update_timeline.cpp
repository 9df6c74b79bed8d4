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

void appendLampChange(PageStream& text, const ReportEntry& entry, const Updates& updates) {
    text.append("                        <span class=\"lamp-change\">");
    if (updates.lamp && !isFirstFailure(entry.oldClear, entry.clear))
        appendLampBoxes(text, entry.oldClear, entry.clear);
    text.append("</span>\n");
}

// A lamp update speaks for itself; the differences are shown only for plays without one.
void appendStatistics(PageStream& text, const ReportEntry& entry, const Updates& updates,
                      const ReportOptions& options) {
    text.append("                        <span class=\"stat-group\">\n");
    if (options.showMinBp) {
        text.append("                            <span class=\"stat-text bp-text\">");
        if (entry.bp != kUnknownBp) {
            text.append("BP:").appendNumber(entry.bp);
            if (updates.bp && !updates.lamp) {
                text.append("<span class=\"diff-minus\">(-")
                    .appendNumber(std::int64_t{entry.oldBp} - entry.bp)
                    .append(")</span>");
            }
        }
        text.append("</span>\n");
    }
    if (options.showBestScore) {
        text.append("                            <span class=\"stat-text sc-text\">");
        if (entry.notes > 0) {
            appendScoreSummary(text, entry.score, entry.notes);
            if (updates.score && !updates.lamp) {
                text.append("<span class=\"diff-plus\">(+")
                    .appendNumber(std::int64_t{entry.score} - entry.oldScore)
                    .append(")</span>");
            }
        }
        text.append("</span>\n");
    }
    text.append("                        </span>\n");
}

}  // namespace

void appendUpdateTimeline(PageStream& page, const TimelineFrame& frame, std::vector<TimelineItem>& items,
                          const ReportMap& entries, const ReportOptions& options) {
    if (items.empty()) return;
    std::cout << "[INFO] Assembling timeline string...\n";
    sortByDate(items);
    const auto first = std::find_if(items.begin(), items.end(), [&](const TimelineItem& item) {
        return listed(updatesOf(item.entry, options));
    });
    if (first == items.end()) return;
    page.append(frame.opening);
    TimeLabels labels;
    for (auto item = first; item != items.end(); ++item) {
        const ReportEntry& entry = item->entry;
        const Updates updates = updatesOf(entry, options);
        if (!listed(updates)) continue;
        appendTimelineItemHead(page, entry.clear, labels.next(entry.date));
        appendJoinedLevels(page, levelsOf(*item, entries));
        appendTimelineItemTitle(page, entry.title);
        if (options.showLampTransition) appendLampChange(page, entry, updates);
        if (options.showMinBp || options.showBestScore) appendStatistics(page, entry, updates, options);
        appendTimelineItemEnd(page);
    }
    page.append(frame.closing);
}
