#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/player_activity.h"

// The notes hit per local day from beatoraja's score.db: the daily increases of the cumulative
// judgement counters of the player table (rows dated 0 or earlier skipped; a counter that went
// down adds nothing). Throws std::runtime_error with a message when the database cannot be read.
CalendarDays readBeatorajaCalendarDays(const std::filesystem::path& scoreDb);

// Appends beatoraja's most played charts from score.db, most played first. Fails (EIO) only when
// the database cannot be opened; reading stops quietly at a statement that does not prepare or
// step, and the rows so far are the ranking.
FetchStatus readBeatorajaPlaycounts(const std::filesystem::path& scoreDb, std::vector<RankingEntry>& ranking);
