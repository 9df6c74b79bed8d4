#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "config/settings.h"
#include "model/period.h"
#include "model/records.h"

// The report header's play statistics from beatoraja's player table in `scoreDbPath` (the
// player folder's "score.db") for the period. Midnight and LastLaunch may find the period's
// start (LastLaunch: the date of the newest snapshot in `snapshotFile`, "score.db"). Never
// fails: an unopenable database gives zeros and a warning, a missing table or row counts as
// zeros. The period values are never negative.
PlayerTotals readPlayerTotals(const std::filesystem::path& scoreDbPath, const DataFile& snapshotFile, const Period& period,
                              PeriodStart& found);

// Takes the player snapshot the next LastLaunch period starts from: appends the newest row of
// the player folder's statistics to `snapshotFile`, dated now. Problems become warnings; nothing
// is raised.
void saveBeatorajaSnapshot(const std::filesystem::path& playerFolder, const DataFile& snapshotFile);

// The date of the newest `player` row of the player folder's score.db, if there is one.
std::optional<std::int64_t> newestPlayerDate(const std::filesystem::path& playerFolder);
