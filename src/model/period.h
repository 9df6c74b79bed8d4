#pragma once

#include <cstdint>
#include <optional>

// Where the reported period starts. Any integer read from settings.cfg is kept as it is, so
// values outside the three named ones occur and mean "no period".
enum class ReferenceMode : std::int32_t { Midnight = 0, LastLaunch = 1, Range = 2 };

// The reported period as one report run knows it. `start` is the period's start in seconds since
// the epoch as far as it is known yet: the readers that work it out (from the newest play, the
// newest snapshot or the range) say so through a PeriodStart, and the run takes their answer over
// before the next step reads the period.
struct Period {
    ReferenceMode mode = ReferenceMode::Midnight;
    std::int64_t start = 0;
    std::int64_t rangeStart = 0;  // the range's first day at 00:00:00 local time
    std::int64_t rangeEnd = 0;    // its last day at 23:59:59 local time
    // The start as a reader of this run found it; a later step of the same run that would work
    // it out the same way takes it from here.
    std::optional<std::int64_t> foundStart = {};
};

// The period's start a reader found, when it found one.
using PeriodStart = std::optional<std::int64_t>;

// Takes a found start over.
inline void adoptStart(Period& period, const PeriodStart& found) {
    if (!found) return;
    period.start = *found;
    period.foundStart = *found;
}
