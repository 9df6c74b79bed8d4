/*
 * Turns a time into its local date and sums notes under such dates, capping each day's total.
 */
#include "sources/day_counts.h"

#include <algorithm>
#include <ctime>

#include "os/local_calendar.h"

std::optional<std::string> localDayKey(std::int64_t time) {
    const std::optional<std::tm> parts = os::localCalendar(time);
    if (!parts) return std::nullopt;
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &*parts) == 0) return std::nullopt;
    return std::string(text);
}

void addToDay(CalendarDays& days, const std::string& key, std::int64_t notes) {
    std::int32_t& day = days[key];
    // The sum is made in 64 bits before the cap, so a full day plus 5 stays 2147483647.
    day = static_cast<std::int32_t>(
        std::min<std::int64_t>(day + std::max<std::int64_t>(notes, 0), kMaxDayValue));
}
