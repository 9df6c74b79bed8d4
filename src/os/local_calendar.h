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

}  // namespace os
