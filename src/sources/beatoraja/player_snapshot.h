#pragma once

#include <filesystem>

#include "model/records.h"

// The report header's play statistics from beatoraja's player table in `scoreDbPath` (the
// player folder's "score.db"), for the reference mode of the settings. Midnight and LastLaunch
// may set `referenceTime` (LastLaunch: to the date of the newest snapshot in the working
// folder's "score.db"). Never fails: an unopenable database gives zeros and a warning, a missing
// table or row counts as zeros. The period values are never negative.
PlayerTotals readPlayerTotals(const std::filesystem::path& scoreDbPath);

// Takes the player snapshot the next LastLaunch period starts from. beatoraja: appends the
// newest row of the player folder's statistics to the working folder's "score.db", dated now;
// BMZ: hands over to saveBmzSnapshot. Problems become warnings; nothing is raised.
void savePlayerSnapshot();
