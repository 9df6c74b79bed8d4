#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace os {

// The local date and time of day of `time` (seconds since the epoch) in the process's time zone,
// with its daylight-saving flag; nullopt when the system cannot represent that moment.
std::optional<std::tm> localCalendar(std::int64_t time);

// The local clock's offset from UTC at `time` (seconds since the epoch), in seconds east of UTC
// (32400 in Japan), daylight saving included; nullopt when the system cannot represent that
// moment.
std::optional<long> utcOffsetAt(std::int64_t time);

// The moment (seconds since the epoch) of a local date and time of day in the process's time
// zone, as mktime reads it: a field past its range carries over into the next (the 32nd of
// January is the 1st of February), and whether the clock then showed daylight saving is worked
// out, whatever `local.tm_isdst` says; nullopt when the system cannot represent that moment.
std::optional<std::int64_t> timeOfLocalCalendar(const std::tm& local);

}  // namespace os
