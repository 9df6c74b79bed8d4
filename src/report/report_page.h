#pragma once

#include <cstddef>
#include <vector>

#include "model/records.h"
#include "sources/known_charts.h"
#include "tables/level_matching.h"

// Writes the update record page "<resolvedOutputName>.html" in the working folder from the live
// settings, streaming it into a temporary file that replaces the page only once it is complete.
// The full-history view takes its level labels from `levels` and reads only the charts `known`
// lacks. Uses up `timelineItems`: they are released once the update timeline is written.
// Throws UserError when the page cannot be written; a previous page of the same name is then
// left as it was, and no temporary file stays behind.
void writeReportPage(const ReportMap& entries, std::size_t tableCount, const PlayerTotals& totals,
                     std::vector<TimelineItem>& timelineItems, TableLevels& levels, KnownCharts& known);

// The same with the selected tables read just for this page.
void writeReportPage(const ReportMap& entries, std::size_t tableCount, const PlayerTotals& totals,
                     std::vector<TimelineItem>& timelineItems);
