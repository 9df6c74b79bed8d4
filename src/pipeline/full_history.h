#pragma once

#include <filesystem>
#include <optional>

#include "model/period.h"
#include "report/history_timeline.h"
#include "sources/known_charts.h"
#include "sources/player_backend.h"
#include "tables/level_matching.h"

// The full-history view of `period`: every play the backend finds for the player folder, oldest
// first, with its chart data from `songDb` (only the charts `known` lacks are read) and the level
// labels of `levels`. nullopt when there is nothing to show or a step failed; failures become warnings.
std::optional<HistoryView> readFullHistory(const PlayerBackend& backend, const std::filesystem::path& playerFolder,
                                           const std::filesystem::path& songDb, const Period& period,
                                           TableLevels& levels, KnownCharts& known);
