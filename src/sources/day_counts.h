#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/player_activity.h"

// The largest count one calendar day holds.
inline constexpr std::int64_t kMaxDayValue = 2147483647;

// The local date of `time` as "YYYY-MM-DD"; nullopt when the system cannot convert it.
std::optional<std::string> localDayKey(std::int64_t time);

// Adds `notes` (a negative count adds nothing) to the day, which stops at kMaxDayValue.
void addToDay(CalendarDays& days, const std::string& key, std::int64_t notes);
