#include "base/local_time.h"

#include <ctime>

#include "os/local_calendar.h"

std::int64_t localMidnightOf(std::int64_t time) {
    std::tm parts = os::localCalendar(time).value_or(std::tm{});
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // The conversion back knows whether midnight itself was summer time.
    return os::timeOfLocalCalendar(parts).value_or(-1);
}
