#include "sources/day_counts.h"

#include <algorithm>
#include <ctime>

std::optional<std::string> localDayKey(std::int64_t time) {
    const auto seconds = static_cast<std::time_t>(time);
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return std::nullopt;
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &parts) == 0) return std::nullopt;
    return std::string(text);
}

void addToDay(CalendarDays& days, const std::string& key, std::int64_t notes) {
    std::int32_t& day = days[key];
    day = static_cast<std::int32_t>(
        std::min<std::int64_t>(day + std::max<std::int64_t>(notes, 0), kMaxDayValue));
}
