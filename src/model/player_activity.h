#pragma once

#include <cstdint>
#include <map>
#include <string>

// Notes hit per local day: "YYYY-MM-DD" -> count, in date order.
using CalendarDays = std::map<std::string, std::int32_t>;

// One chart of the playcount ranking.
struct RankingEntry {
    // The chart's SHA-256 as the score database stores it; a beatoraja course chains its charts'.
    std::string chartHash;
    std::int32_t playCount = 0;
};

// How many charts the ranking lists at most.
inline constexpr int kRankingLength = 50;
