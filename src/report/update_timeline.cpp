#include "report/update_timeline.h"

#include <iostream>

#include "report/report_text.h"
#include "report/row_markup.h"
#include "report/timeline_markup.h"

namespace {

constexpr std::size_t kTimelineReserve = 256 * 1024;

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

void appendLampChange(std::string& text, const ReportEntry& entry, const Updates& updates) {
    text.append("                        <span class=\"lamp-change\">");
    if (updates.lamp && !isFirstFailure(entry.oldClear, entry.clear))
        appendLampBoxes(text, entry.oldClear, entry.clear);
    text.append("</span>\n");
}

// A lamp update speaks for itself; the differences are shown only for plays without one.
void appendStatistics(std::string& text, const ReportEntry& entry, const Updates& updates,
                      const ReportOptions& options) {
    text.append("                        <span class=\"stat-group\">\n");
    if (options.showMinBp) {
        text.append("                            <span class=\"stat-text bp-text\">");
        if (entry.bp != kUnknownBp) {
            text.append("BP:").append(std::to_string(entry.bp));
            if (updates.bp && !updates.lamp) {
                text.append("<span class=\"diff-minus\">(-")
                    .append(std::to_string(std::int64_t{entry.oldBp} - entry.bp))
                    .append(")</span>");
            }
        }
        text.append("</span>\n");
    }
    if (options.showBestScore) {
        text.append("                            <span class=\"stat-text sc-text\">");
        if (entry.notes > 0) {
            text.append(scoreSummaryText(entry.score, entry.notes));
            if (updates.score && !updates.lamp) {
                text.append("<span class=\"diff-plus\">(+")
                    .append(std::to_string(std::int64_t{entry.score} - entry.oldScore))
                    .append(")</span>");
            }
        }
        text.append("</span>\n");
    }
    text.append("                        </span>\n");
}

}  // namespace

std::string buildUpdateTimeline(std::vector<TimelineItem>& items, const ReportOptions& options) {
    if (items.empty()) return {};
    std::cout << "[INFO] Assembling timeline string...\n";
    sortByDate(items);
    std::string text;
    text.reserve(kTimelineReserve);
    std::string previousDate;
    for (const TimelineItem& item : items) {
        const ReportEntry& entry = item.entry;
        const Updates updates = updatesOf(entry, options);
        if (!updates.lamp && !updates.bp && !updates.score) continue;
        appendTimelineItemStart(text, entry, timeLabel(entry.date, previousDate));
        if (options.showLampTransition) appendLampChange(text, entry, updates);
        if (options.showMinBp || options.showBestScore) appendStatistics(text, entry, updates, options);
        appendTimelineItemEnd(text);
    }
    return text;
}
