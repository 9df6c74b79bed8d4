#include "report/timeline_markup.h"

#include <algorithm>
#include <cstring>

#include "report/row_markup.h"

namespace {

// formatDateTime gives "YYYY/MM/DD HH:MM:SS" for every real date, a shorter word otherwise.
constexpr std::size_t kDateTimeLength = 19;
constexpr std::size_t kHourMinuteStart = 11;
constexpr std::size_t kHourMinuteLength = 5;
constexpr std::string_view kBreak = "<br>";

void appendDot(PageStream& page, std::int32_t clear) {
    // Full combo and better are told apart by the lamp boxes, not the dot: one gradient for all.
    if (clear >= FullCombo) {
        page.append("            <div class=\"timeline-dot rainbow-dot\" style=\"\"></div>\n");
        return;
    }
    page.append("            <div class=\"timeline-dot\" style=\"background: ")
        .append(lampDotColour(clear))
        .append(";\"></div>\n");
}

}  // namespace

std::string_view TimeLabels::next(std::int32_t date) {
    const std::string_view dateTime = formatDateTimeInto(date, m_dateTime);
    if (dateTime.size() < kDateTimeLength) return dateTime;
    const std::string_view day = dateTime.substr(0, kDateLength);
    const std::string_view hourMinute = dateTime.substr(kHourMinuteStart, kHourMinuteLength);
    if (m_hasPreviousDate && day == std::string_view(m_previousDate.data(), kDateLength)) return hourMinute;
    std::memcpy(m_previousDate.data(), day.data(), kDateLength);
    m_hasPreviousDate = true;
    char* out = m_label.data();
    out = std::copy(day.begin(), day.end(), out);
    out = std::copy(kBreak.begin(), kBreak.end(), out);
    out = std::copy(hourMinute.begin(), hourMinute.end(), out);
    return {m_label.data(), static_cast<std::size_t>(out - m_label.data())};
}

void sortByDate(std::vector<TimelineItem>& items) {
    std::sort(items.begin(), items.end(),
              [](const TimelineItem& a, const TimelineItem& b) { return a.entry.date < b.entry.date; });
}

void appendTimelineItemHead(PageStream& page, std::int32_t clear, std::string_view label) {
    page.append(
            "        <div class=\"timeline-item\" onclick=\"toggleRowSelection(this, event)\" "
            "oncontextmenu=\"toggleHighlight(this, event)\">\n            ")
        .append(kRowCheckbox)
        .append("\n            <div class=\"time-label\">")
        .append(label)
        .append("</div>\n");
    appendDot(page, clear);
    page.append(
        "            <div class=\"timeline-content\">\n                <div class=\"song-info-row\">\n"
        "                    <span class=\"levels\">");
}

void appendTimelineItemTitle(PageStream& page, std::string_view title, std::string_view subtitle) {
    page.append("</span>\n                    <span class=\"title\"> ");
    appendEscaped(page, title);
    if (!subtitle.empty()) {
        page.append(" ");
        appendEscaped(page, subtitle);
    }
    page.append("</span>\n                    <span class=\"right-info\">\n");
}

void appendTimelineItemEnd(PageStream& page) {
    page.append("                    </span>\n                </div>\n            </div>\n        </div>\n");
}
