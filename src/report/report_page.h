#pragma once

#include <cstddef>
#include <vector>

#include "model/records.h"

// Writes the update record page "<resolvedOutputName>.html" in the working folder, in one
// piece, from the live settings. Sorts `timelineItems` in place. Throws UserError when the page
// cannot be written; a previous page of the same name is then left as it was.
void writeReportPage(const ReportMap& entries, std::size_t tableCount, const PlayerTotals& totals,
                     std::vector<TimelineItem>& timelineItems);
