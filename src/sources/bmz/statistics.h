#pragma once

#include <filesystem>

#include "config/settings.h"
#include "model/period.h"
#include "model/records.h"
#include "sources/known_charts.h"

// The report header's notes and play time from a BMZ profile: totals from player_stats, the
// period from the newest snapshot in `snapshotFile` (since-last-time) or from score_history with play time
// estimated from chart lengths in library.db (the charts read are added to `known`). Every value
// clamped to 0..2147483647. `found` receives the period's start where the statistics fix it.
// Problems become warnings and zeros.
PlayerTotals readBmzTotals(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                           const DataFile& snapshotFile, const Period& period, KnownCharts& known, PeriodStart& found);

// Appends the profile's current totals to `snapshotFile` ("bmz/snapshot.db"), so the next
// since-last-time period starts now. A failure becomes one warning.
void saveBmzSnapshot(const std::filesystem::path& playerFolder, const DataFile& snapshotFile);
