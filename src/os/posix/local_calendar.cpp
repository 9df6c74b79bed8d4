/*
 * Converts between epoch seconds and local calendar fields through the C library's time zone
 * rules, handing its failures back as an empty optional.
 */
#include "os/local_calendar.h"

namespace os {

std::optional<std::tm> localCalendar(std::int64_t time) {
    const auto value = static_cast<std::time_t>(time);
    std::tm parts{};
    if (localtime_r(&value, &parts) == nullptr) return std::nullopt;
    return parts;
}

std::optional<long> utcOffsetAt(std::int64_t time) {
    const std::optional<std::tm> parts = localCalendar(time);
    if (!parts) return std::nullopt;
    return parts->tm_gmtoff;
}

std::optional<std::int64_t> timeOfLocalCalendar(const std::tm& local) {
    std::tm parts = local;
    // With -1, mktime works out for itself whether summer time applies, whatever flag the caller
    // set.
    parts.tm_isdst = -1;
    const std::time_t time = std::mktime(&parts);
    if (time == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(time);
}

}  // namespace os
