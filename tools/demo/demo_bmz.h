#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "demo_catalog.h"
#include "demo_plays.h"
#include "tables/difficulty_table.h"

// Writers of a made-up BMZ data folder, in BMZ's own formats: the shared library.db and one
// profile's score.db.

// library.db: every catalog chart and `tables` as BMZ keeps downloaded tables, plus a table
// of the player's own without a source. Returns the downloaded tables as the settings list
// them (name and source url).
std::vector<DifficultyTable> writeBmzLibrary(const std::filesystem::path& file,
                                             const std::vector<DemoChart>& catalog,
                                             const std::vector<DemoTable>& tables);

struct BmzProfileCounts {
    std::size_t scoreHistoryRows = 0;
    std::size_t courseRows = 0;
};

// The profile's score.db from `history`: every chart play in score_history (with now and then
// an autoplay run or a play on a double-play option), every course attempt in course_scores
// (with some replay-only and unscored attempts), the best scores and the cumulative statistics.
// `withIndexes` adds the secondary indexes on play times, chart hashes and course hashes.
BmzProfileCounts writeBmzScoreDatabase(const std::filesystem::path& file, const DemoHistory& history,
                                       const std::vector<DemoTable>& tables,
                                       const std::vector<DemoChart>& catalog, bool withIndexes,
                                       std::int64_t now, DemoRandom& random);
