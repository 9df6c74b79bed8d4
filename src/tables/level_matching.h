#pragma once

#include <filesystem>
#include <vector>

#include "model/records.h"
#include "tables/difficulty_table.h"

// Gives every entry of `entries` and every item of `timeline` exactly one level label per table
// of `tables`, in table order ("" where a table does not list the key). `libraryDb` is BMZ's
// library.db, or empty for the player folder's. Failures become warnings and empty labels.
void fetchTableLevels(const std::vector<DifficultyTable>& tables, ReportMap& entries,
                      std::vector<TimelineItem>& timeline, const std::filesystem::path& libraryDb);
