#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/player_activity.h"

// The notes hit per local day from a BMZ profile's score.db: the judge sums of local,
// non-autoplay plays. Throws std::runtime_error with a message when the database cannot be read.
CalendarDays readBmzCalendarDays(const std::filesystem::path& scoreDb);

// Appends BMZ's most played charts from the profile's score.db (opened read-only), most played
// first: play counts of all score_best rows of a chart summed and clamped to 0 ... 2^31-1. Status 5
// when the database cannot be opened or queried; rows read before a failed step stay appended.
FetchStatus readBmzPlaycounts(const std::filesystem::path& scoreDb, std::vector<RankingEntry>& ranking);
