#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/fetch_status.h"
#include "tables/difficulty_table.h"

// One chart of the ranking.
struct RankingEntry {
    // The chart's SHA-256 as the score database stores it; a beatoraja course chains its charts'.
    std::string chartHash;
    std::int32_t playCount = 0;
};

// How many charts the ranking lists at most.
inline constexpr int kRankingLength = 50;

// The ranking's file in the working folder: "playcount.html", "playcount_bmz.html" for BMZ.
std::string rankingFileName();

// Appends BMZ's most played charts from the profile's score.db (opened read-only), most played
// first: play counts of all score_best rows of a chart summed and clamped to 0 ... 2^31-1. Status 5
// when the database cannot be opened or queried; rows read before a failed step stay appended.
FetchStatus readBmzPlaycounts(const std::filesystem::path& scoreDb, std::vector<RankingEntry>& ranking);

// Writes rankingFileName() with the player's 50 most played charts, their titles from the song
// database (BMZ: library.db; beatoraja: songdata.db) and their levels in `tables` (in order). An
// empty ranking writes nothing and succeeds. A failure is logged and returned, and an older page
// stays as it was: 2 when a database is missing, 5 when one cannot be read or the page cannot be
// written. A failing existence test throws std::filesystem::filesystem_error.
FetchStatus writePlaycountRanking(const std::filesystem::path& scoreDb, const std::filesystem::path& songDb,
                                  const std::vector<DifficultyTable>& tables);
