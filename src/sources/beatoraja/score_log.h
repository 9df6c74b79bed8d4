#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"

// Appends the improving plays of the reported period from beatoraja's "scorelog.db" to
// `records`, in the table's stored order, and sets `referenceTime` of the settings where the
// reference mode derives it (Midnight: 0:00 local time of the day of the newest play; Range:
// `rangeStart`). A reference mode outside the known ones reads nothing. Failures are logged and
// returned; rows read before a failure stay in `records` and `referenceTime` is then unchanged.
FetchStatus readScoreLog(const std::filesystem::path& scoreLogPath, std::vector<UpdateRecord>& records);
