#pragma once

#include <filesystem>
#include <vector>

#include "base/expected.h"
#include "model/fetch_status.h"
#include "model/player_activity.h"

// The notes hit per local day from a BMZ profile's score.db: the judge sums of local,
// non-autoplay plays. Fails (EIO, "unable to read BMZ score.db: " and the status's text) when the
// database cannot be read; what went wrong is in the log.
Expected<CalendarDays> readBmzCalendarDays(const std::filesystem::path& scoreDb);

// BMZ's most played charts from the profile's score.db (opened read-only), most played first: play
// counts of all score_best rows of a chart summed and clamped to 0 ... 2^31-1. Fails as
// readBmzCalendarDays does when the database cannot be opened or queried.
Expected<std::vector<RankingEntry>> readBmzPlaycounts(const std::filesystem::path& scoreDb);
