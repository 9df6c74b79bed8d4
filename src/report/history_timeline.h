#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "tables/difficulty_table.h"

// The markup of the full-history view: every play of the reported period, oldest first, with
// titles, note counts and level labels. Empty when there is nothing to show or a step failed;
// failures become warnings. beatoraja reads "results.db" at `resultsPath`; BMZ the player
// folder's score.db. Only a failing existence test of results.db throws
// (std::filesystem::filesystem_error).
std::string buildHistoryTimeline(const std::filesystem::path& resultsPath, const std::filesystem::path& songDbPath,
                                 const std::vector<DifficultyTable>& tables);

// The items' markup, sorted by date in place; "" for no items.
std::string renderHistoryTimeline(std::vector<TimelineItem>& items, const ReportOptions& options);

// `path` resolved against the working folder.
std::filesystem::path absolutePathOf(const std::filesystem::path& path);
