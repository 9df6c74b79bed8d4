#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_catalog.h"

// A player's simulated history: every play, and what beatoraja and the play-history database
// keep of it.

// Judgement counts, early and late, in beatoraja's column order.
struct DemoJudges {
    std::int64_t epg = 0, lpg = 0, egr = 0, lgr = 0, egd = 0, lgd = 0;
    std::int64_t ebd = 0, lbd = 0, epr = 0, lpr = 0, ems = 0, lms = 0;
    void add(const DemoJudges& other);
};

struct DemoScoreLogRow {
    std::string sha256;
    std::int32_t mode = 0;
    std::int32_t clear = 0, oldClear = 0;
    std::int32_t score = 0, oldScore = 0;
    std::int32_t combo = 0, oldCombo = 0;
    std::int32_t minbp = 0, oldMinbp = 0;
    std::int64_t date = 0;
};

// One play of a chart or course, with the player's best before it.
struct DemoPlayRow {
    std::string sha256;  // a chart's hash, or a course's member hashes joined
    std::int32_t mode = 0;
    std::int32_t notes = 0;
    std::int32_t seconds = 0;
    std::int32_t clear = 0;
    std::int32_t exscore = 0;
    std::int32_t bp = 0;
    std::int32_t combo = 0;
    DemoJudges judges;
    std::int32_t playcount = 0, clearcount = 0;  // the chart's counts with this play
    bool firstPlay = false;  // no best before it; the old values are then 0
    std::int32_t oldClear = 0, oldScore = 0, oldBp = 0, oldCombo = 0;
    std::int64_t date = 0;
};

struct DemoBestScore {
    std::string sha256;
    std::int32_t mode = 0;
    std::int32_t clear = 0;
    DemoJudges judges;
    std::int32_t notes = 0;
    std::int32_t combo = 0;
    std::int32_t minbp = 0;
    std::int32_t playcount = 0;
    std::int32_t clearcount = 0;
    std::int64_t date = 0;
};

// beatoraja's cumulative statistics at the end of one local day with plays.
struct DemoPlayerRow {
    std::int64_t date = 0;  // local midnight of the day
    std::int64_t playcount = 0;
    std::int64_t clear = 0;
    DemoJudges judges;
    std::int64_t playtime = 0;  // seconds
    std::int64_t maxcombo = 0;
    void count(const DemoPlayRow& play);
};

struct DemoHistory {
    std::vector<DemoScoreLogRow> scoreLog;
    std::vector<DemoPlayRow> plays;
    std::vector<DemoBestScore> scores;
    std::vector<DemoPlayerRow> player;
    std::int64_t firstDay = 0;  // local midnight of the first day of the simulated period
};

// `scoreLogRows` improving plays (and half as many plain ones) over `days` days ending now,
// mostly on charts and courses of `tables`. The last day always has plays, among them the
// titles that need escaping and the first course.
DemoHistory simulatePlays(const std::vector<DemoChart>& catalog, const std::vector<DemoTable>& tables,
                          std::size_t scoreLogRows, int days, std::int64_t now, DemoRandom& random);
