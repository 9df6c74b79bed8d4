#include "report/timeline_markup.h"

#include <algorithm>
#include <cstring>

namespace {

// formatDateTime gives "YYYY/MM/DD HH:MM:SS" for every real date, a shorter word otherwise.
constexpr std::size_t kDateTimeLength = 19;
constexpr std::size_t kHourMinuteStart = 11;
constexpr std::size_t kHourMinuteLength = 5;
constexpr std::string_view kBreak = "<br>";

}  // namespace

void appendDotAttributes(PageStream& value, std::int32_t clear) {
    // Full combo and better are told apart by the lamp boxes, not the dot: one gradient for all.
    if (clear >= FullCombo) {
        value.append("class=\"timeline-dot rainbow-dot\" style=\"\"");
        return;
    }
    value.append("class=\"timeline-dot\" style=\"background: ").append(lampDotColour(clear)).append(";\"");
}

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

void appendTimelineTitle(PageStream& value, std::string_view title, std::string_view subtitle) {
    appendEscaped(value, title);
    if (!subtitle.empty()) {
        value.append(" ");
        appendEscaped(value, subtitle);
    }
}

bool appendTimelineView(PageStream& page, const ViewFrame& frame, const std::vector<std::string>& parts,
                        std::size_t itemCount, const std::function<void(ItemSink&)>& writeItems) {
    const ItemForm form = itemFormFor(itemCount);
    appendItemView(page, frame, parts, form, writeItems);
    return form == ItemForm::Data;
}
