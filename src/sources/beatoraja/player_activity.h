#pragma once

#include <filesystem>
#include <vector>

#include "base/expected.h"
#include "model/fetch_status.h"
#include "model/player_activity.h"

// The notes hit per local day from beatoraja's score.db: the daily increases of the cumulative
// judgement counters of the player table (rows dated 0 or earlier skipped; a counter that went
// down adds nothing). Fails (EIO) when the database cannot be read, the detail saying which step
// failed ("unable to open: ", "SQL preparation failed: ", "reading failed: ") and SQLite's message.
Expected<CalendarDays> readBeatorajaCalendarDays(const std::filesystem::path& scoreDb);

// beatoraja's most played charts from score.db, most played first. Fails (EIO), after logging the
// failure's detail, when the database cannot be opened or its ranking cannot be read.
Expected<std::vector<RankingEntry>> readBeatorajaPlaycounts(const std::filesystem::path& scoreDb);
