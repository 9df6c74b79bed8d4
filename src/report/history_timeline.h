#pragma once

#include <filesystem>

#include "report/page_stream.h"
#include "report/timeline_markup.h"
#include "sources/known_charts.h"
#include "tables/level_matching.h"

// The full-history view inside `frame`: every play of the reported period, oldest first, with
// titles, note counts and the level labels of `levels`; charts `known` holds are not looked up
// again. Nothing when there is nothing to show or a step failed; failures become warnings.
// beatoraja reads "results.db" at `resultsPath`; BMZ the player folder's score.db. Only a
// failing existence test of results.db throws (std::filesystem::filesystem_error). Returns true
// when the view went into the page as data (appendTimelineView).
bool appendHistoryTimeline(PageStream& page, const ViewFrame& frame, const std::filesystem::path& resultsPath,
                           const std::filesystem::path& songDbPath, TableLevels& levels, KnownCharts& known);

// `path` resolved against the working folder.
std::filesystem::path absolutePathOf(const std::filesystem::path& path);
