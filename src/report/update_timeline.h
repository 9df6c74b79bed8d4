#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "model/records.h"

// The update timeline's items, oldest first: every play that raised a lamp the options list (or
// one no option governs), lowered a known BP or raised an earlier score, the last two only when
// their sections are on. Sorts `items` by date in place. Empty when no item qualifies.
std::string buildUpdateTimeline(std::vector<TimelineItem>& items, const ReportOptions& options);
