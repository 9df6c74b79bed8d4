#pragma once

#include <cstdint>

// 0:00:00 local time of the day that holds `time` (seconds since the epoch). The day's own
// offset from UTC counts, not that of `time`: on the days daylight saving starts or ends they
// differ.
std::int64_t localMidnightOf(std::int64_t time);
