/*
 * Checks the conversion between moments, in seconds since the epoch, and local dates and times.
 * Each case names its time zone and runs inside inTimeZone, so the results do not depend on the
 * zone of the machine. The first test goes from moment to calendar, the last from calendar to
 * moment, and the one between covers moments with no local form.
 */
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

// In Berlin 1711846799 is 01:59:59 at an offset of 3600, and one second later it is 03:00:00 at
// 7200. The moment 1725768000 appears for two zones: 01:00 in Santiago and 13:00 in Tokyo.
TEST(LocalCalendar, FollowsTheClockAcrossEachDaylightSavingChange) {
    for (const ClockCase& c : kClockCases) {
        SCOPED_TRACE(c.name);
        inTimeZone(c.zone, [&] {
            EXPECT_EQ(os::utcOffsetAt(c.time), c.offset);
            const std::optional<std::tm> local = os::localCalendar(c.time);
            // Stops before an empty result is read. It returns from the lambda only, so the
            // remaining cases still run.
            ASSERT_TRUE(local);
            // std::tm counts years from 1900 and months from 0, while the table holds them as
            // people write them.
            EXPECT_EQ(local->tm_year + 1900, c.year);
            EXPECT_EQ(local->tm_mon + 1, c.month);
            EXPECT_EQ(local->tm_mday, c.day);
            EXPECT_EQ(local->tm_hour, c.hour);
            EXPECT_EQ(local->tm_min, c.minute);
            EXPECT_EQ(local->tm_sec, c.second);
            EXPECT_EQ(local->tm_isdst > 0, c.summerTime);
        });
    }
}

TEST(LocalCalendar, AMomentBeyondTheCalendarHasNoLocalTime) {
    // Billions of years after the epoch: the year no longer fits the calendar's int.
    const std::int64_t beyond = std::numeric_limits<std::int64_t>::max() / 2;
    // Half the largest 64-bit value is about 146 billion years in seconds, far above the 2.1
    // billion an int holds.
    EXPECT_FALSE(os::localCalendar(beyond));
    EXPECT_FALSE(os::utcOffsetAt(beyond));
}

// In Berlin midnight and 15:00 on 27 October lie 57600 seconds, or 16 hours, apart, because the
// hour from 2 to 3 runs twice. Day zero of March and hour 24 of 28 February 2024 both give
// 1709132400, the start of 29 February.
TEST(LocalCalendar, ALocalDateAndTimeIsItsMomentWithFieldsCarriedOverAsMktimeDoes) {
    const struct {
        const char* name;
        const char* zone;
        int year, month, day, hour;
        std::int64_t time;
    } cases[] = {
        {"Berlin, midnight in summer time on the day it ends", "Europe/Berlin", 2024, 10, 27, 0, 1729980000},
        {"Berlin, the afternoon of that day in winter time", "Europe/Berlin", 2024, 10, 27, 15, 1730037600},
        {"Berlin, midnight in winter time on the day summer time starts", "Europe/Berlin", 2024, 3, 31, 0,
         1711839600},
        {"Tokyo, the 32nd of January is the 1st of February", "Asia/Tokyo", 2024, 1, 32, 0, 1706713200},
        {"Tokyo, the 13th month is January of the next year", "Asia/Tokyo", 2023, 13, 1, 0, 1704034800},
        {"Tokyo, day zero is the last day of the month before", "Asia/Tokyo", 2024, 3, 0, 0, 1709132400},
        {"Tokyo, hour 24 is the next day's midnight", "Asia/Tokyo", 2024, 2, 28, 24, 1709132400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inTimeZone(c.zone, [&] {
            // Starts from zeros, so minute and second are 0 in these cases.
            std::tm local{};
            local.tm_year = c.year - 1900;
            local.tm_mon = c.month - 1;
            local.tm_mday = c.day;
            local.tm_hour = c.hour;
            local.tm_isdst = 1;  // not taken: whether the clock showed summer time is worked out
            EXPECT_EQ(os::timeOfLocalCalendar(local), c.time);
        });
    }
}
