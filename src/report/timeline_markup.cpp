#include "report/timeline_markup.h"

#include <algorithm>

#include "report/report_text.h"
#include "report/row_markup.h"

namespace {

// formatDateTime gives "YYYY/MM/DD HH:MM:SS" for every real date, a shorter word otherwise.
constexpr std::size_t kDateTimeLength = 19;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kHourMinuteStart = 11;
constexpr std::size_t kHourMinuteLength = 5;

void appendDot(std::string& text, std::int32_t clear) {
    // Full combo and better are told apart by the lamp boxes, not the dot: one gradient for all.
    if (clear >= FullCombo) {
        text.append("            <div class=\"timeline-dot rainbow-dot\" style=\"\"></div>\n");
        return;
    }
    text.append("            <div class=\"timeline-dot\" style=\"background: ")
        .append(lampDotColour(clear))
        .append(";\"></div>\n");
}

}  // namespace

std::string timeLabel(std::int32_t date, std::string& previousDate) {
    std::string dateTime = formatDateTime(date);
    if (dateTime.size() < kDateTimeLength) return dateTime;
    const std::string_view whole = dateTime;
    const std::string_view day = whole.substr(0, kDateLength);
    const std::string_view hourMinute = whole.substr(kHourMinuteStart, kHourMinuteLength);
    if (day == previousDate) return std::string(hourMinute);
    previousDate = day;
    std::string label;
    label.reserve(kDateLength + 4 + kHourMinuteLength);
    label.append(day).append("<br>").append(hourMinute);
    return label;
}

void sortByDate(std::vector<TimelineItem>& items) {
    std::sort(items.begin(), items.end(),
              [](const TimelineItem& a, const TimelineItem& b) { return a.entry.date < b.entry.date; });
}

void appendTimelineItemStart(std::string& text, const ReportEntry& entry, std::string_view label) {
    text.append(
            "        <div class=\"timeline-item\" onclick=\"toggleRowSelection(this, event)\" "
            "oncontextmenu=\"toggleHighlight(this, event)\">\n            ")
        .append(kRowCheckbox)
        .append("\n            <div class=\"time-label\">")
        .append(label)
        .append("</div>\n");
    appendDot(text, entry.clear);
    text.append(
            "            <div class=\"timeline-content\">\n                <div class=\"song-info-row\">\n")
        .append("                    <span class=\"levels\">")
        .append(escapeHtml(joinLevels(entry.levels)))
        .append("</span>\n                    <span class=\"title\"> ")
        .append(escapeHtml(entry.title))
        .append("</span>\n                    <span class=\"right-info\">\n");
}

void appendTimelineItemEnd(std::string& text) {
    text.append("                    </span>\n                </div>\n            </div>\n        </div>\n");
}
