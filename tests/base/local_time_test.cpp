#include "base/local_time.h"

#include <gtest/gtest.h>

#include "support/time_zone.h"

// On the days daylight saving starts and ends, midnight has another offset from UTC than the
// afternoon: the start of the day must take midnight's own.
TEST(LocalTime, MidnightTakesItsOwnOffsetOnTheDaysDaylightSavingChanges) {
    struct Case {
        const char* name;
        std::int64_t time;
        std::int64_t midnight;
    } cases[] = {
        // 2024-10-27 15:00 CET; midnight was 00:00 CEST, 2024-10-26 22:00 UTC.
        {"summer time ends", 1730037600, 1729980000},
        // 2024-10-27 00:30 CEST, before the clocks went back.
        {"summer time ends, before the change", 1729981800, 1729980000},
        // 2024-03-31 15:00 CEST; midnight was 00:00 CET, 2024-03-30 23:00 UTC.
        {"summer time starts", 1711890000, 1711839600},
        // 2024-07-01 12:00 CEST, an ordinary summer day.
        {"summer", 1719828000, 1719784800},
    };
    inTimeZone("Europe/Berlin", [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(localMidnightOf(c.time), c.midnight);
        }
    });
}
