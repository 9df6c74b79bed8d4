#include "os/local_calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/time_zone.h"

namespace {

struct ClockCase {
    const char* name;
    const char* zone;
    std::int64_t time;
    long offset;  // seconds east of UTC
    int year, month, day, hour, minute, second;
    bool summerTime;
};

// The second before and the second at each change of the clock, in a northern and a southern
// zone; in Santiago the day summer time starts has no midnight.
constexpr ClockCase kClockCases[] = {
    {"Berlin, before summer time starts", "Europe/Berlin", 1711846799, 3600, 2024, 3, 31, 1, 59, 59, false},
    {"Berlin, summer time starts", "Europe/Berlin", 1711846800, 7200, 2024, 3, 31, 3, 0, 0, true},
    {"Berlin, before summer time ends", "Europe/Berlin", 1729990799, 7200, 2024, 10, 27, 2, 59, 59, true},
    {"Berlin, summer time ends", "Europe/Berlin", 1729990800, 3600, 2024, 10, 27, 2, 0, 0, false},
    {"Santiago, before summer time ends", "America/Santiago", 1712458799, -10800, 2024, 4, 6, 23, 59, 59,
     true},
    {"Santiago, summer time ends", "America/Santiago", 1712458800, -14400, 2024, 4, 6, 23, 0, 0, false},
    {"Santiago, before summer time starts", "America/Santiago", 1725767999, -14400, 2024, 9, 7, 23, 59, 59,
     false},
    {"Santiago, summer time starts", "America/Santiago", 1725768000, -10800, 2024, 9, 8, 1, 0, 0, true},
    {"Tokyo, no summer time", "Asia/Tokyo", 1725768000, 32400, 2024, 9, 8, 13, 0, 0, false},
};

}  // namespace

TEST(LocalCalendar, FollowsTheClockAcrossEachDaylightSavingChange) {
    for (const ClockCase& c : kClockCases) {
        SCOPED_TRACE(c.name);
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(os::utcOffsetAt(c.time), c.offset);
        const std::optional<std::tm> local = os::localCalendar(c.time);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->tm_year + 1900, c.year);
        EXPECT_EQ(local->tm_mon + 1, c.month);
        EXPECT_EQ(local->tm_mday, c.day);
        EXPECT_EQ(local->tm_hour, c.hour);
        EXPECT_EQ(local->tm_min, c.minute);
        EXPECT_EQ(local->tm_sec, c.second);
        EXPECT_EQ(local->tm_isdst > 0, c.summerTime);
    }
}

TEST(LocalCalendar, AMomentBeyondTheCalendarHasNoLocalTime) {
    // Billions of years after the epoch: the year no longer fits the calendar's int.
    const std::int64_t beyond = std::numeric_limits<std::int64_t>::max() / 2;
    EXPECT_FALSE(os::localCalendar(beyond));
    EXPECT_FALSE(os::utcOffsetAt(beyond));
}
