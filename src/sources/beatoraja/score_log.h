#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/period.h"
#include "model/records.h"

// Reads the improving plays of `period` from beatoraja's "scorelog.db" into `log`, in the table's
// stored order, and tells the period's start where the reference mode derives it (Midnight: 0:00
// local time of the day of the newest play; Range: `rangeStart`); LastLaunch reads from
// `period.start`. A reference mode outside the known ones reads nothing. Failures are logged and
// returned; rows read before a failure stay in `log` and `found` is then unchanged.
FetchStatus readScoreLog(const std::filesystem::path& scoreLogPath, const Period& period, UpdateLog& log,
                         PeriodStart& found);
