#include "report/timeline_markup.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "os/local_calendar.h"

namespace {

// formatDateTime gives "YYYY/MM/DD HH:MM:SS" for every real date, a shorter word otherwise.
constexpr std::size_t kDateTimeLength = 19;
constexpr std::size_t kHourMinuteStart = 11;
constexpr std::size_t kHourMinuteLength = 5;
constexpr std::size_t kHourStart = 11;
constexpr std::size_t kMinuteStart = 14;
constexpr std::size_t kSecondStart = 17;
constexpr std::string_view kBreak = "<br>";

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kMinutesPerHour = 60;
// Keys of "HH:MM" labels are the minute of the day; those of a day's first label lie above.
constexpr unsigned kMinuteBits = 11;
constexpr std::uint64_t kMinutesPerDayKeys = std::uint64_t{1} << kMinuteBits;

int twoDigitsAt(std::string_view text, std::size_t start) {
    return (text[start] - '0') * 10 + (text[start + 1] - '0');
}

}  // namespace

void appendDotAttributes(PageStream& value, std::int32_t clear) {
    value.append("class=\"timeline-dot");
    appendLampAttributes(value, clear);
}

TimeLabel TimeLabels::next(std::int64_t date) {
    // A day's later plays follow its first, which went through the local time.
    if (date >= m_dayStart && date <= m_dayEnd) return hourMinuteLabel(date - m_dayStart);
    return throughLocalTime(date);
}

TimeLabel TimeLabels::throughLocalTime(std::int64_t date) {
    const std::string_view dateTime = formatDateTimeInto(date, m_dateTime);
    if (dateTime.size() < kDateTimeLength) return {dateTime, std::nullopt};
    const std::string_view day = dateTime.substr(0, kDateLength);
    const int hour = twoDigitsAt(dateTime, kHourStart);
    const int minute = twoDigitsAt(dateTime, kMinuteStart);
    // A later play of the labelled day comes here only when the day's clock offset changes: its
    // span was not learnt, and asking again would not learn it.
    if (m_hasPreviousDate && day == std::string_view(m_previousDate.data(), kDateLength))
        return {dateTime.substr(kHourMinuteStart, kHourMinuteLength), hour * kMinutesPerHour + minute};
    learnDay(date, hour * kSecondsPerHour + minute * kSecondsPerMinute + twoDigitsAt(dateTime, kSecondStart));
    std::memcpy(m_previousDate.data(), day.data(), kDateLength);
    m_hasPreviousDate = true;
    char* out = m_label.data();
    out = std::copy(day.begin(), day.end(), out);
    out = std::copy(kBreak.begin(), kBreak.end(), out);
    const std::string_view hourMinute = dateTime.substr(kHourMinuteStart, kHourMinuteLength);
    out = std::copy(hourMinute.begin(), hourMinute.end(), out);
    // A day's first label: its date as YYYYMMDD beside its minute, above every minute key.
    const auto yearMonthDay =
        static_cast<std::uint64_t>(twoDigitsAt(day, 0) * 1'000'000 + twoDigitsAt(day, 2) * 10'000 +
                                   twoDigitsAt(day, 5) * 100 + twoDigitsAt(day, 8));
    const auto minuteOfDay = static_cast<std::uint64_t>(hour * kMinutesPerHour + minute);
    return {std::string_view(m_label.data(), static_cast<std::size_t>(out - m_label.data())),
            kMinutesPerDayKeys + (yearMonthDay << kMinuteBits | minuteOfDay)};
}

void TimeLabels::learnDay(std::int64_t date, std::int64_t secondsIntoDay) {
    m_dayStart = 0;
    m_dayEnd = -1;
    const std::int64_t start = date - secondsIntoDay;
    const std::int64_t end = start + kSecondsPerDay - 1;
    const std::optional<long> offset = os::utcOffsetAt(date);
    if (start <= 0 || !offset || os::utcOffsetAt(start) != offset || os::utcOffsetAt(end) != offset) return;
    m_dayStart = start;
    m_dayEnd = end;
}

TimeLabel TimeLabels::hourMinuteLabel(std::int64_t secondsIntoDay) {
    const auto hour = static_cast<int>(secondsIntoDay / kSecondsPerHour);
    const auto minute = static_cast<int>(secondsIntoDay / kSecondsPerMinute % kMinutesPerHour);
    m_label[0] = static_cast<char>('0' + hour / 10);
    m_label[1] = static_cast<char>('0' + hour % 10);
    m_label[2] = ':';
    m_label[3] = static_cast<char>('0' + minute / 10);
    m_label[4] = static_cast<char>('0' + minute % 10);
    return {std::string_view(m_label.data(), kHourMinuteLength), hour * kMinutesPerHour + minute};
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
