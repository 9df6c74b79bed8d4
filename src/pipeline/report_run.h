#pragma once

#include "config/settings.h"
#include "sources/player_backend.h"

// One complete update report for `current`, read through `backend`: checks the player's folder
// and databases, drops the chosen table files that vanished from `current`, reads the play statistics and the updates
// of the period, writes "<resolvedOutputName>.html" in the working folder and, when asked, opens
// it. The period's start the run finds is written back into `current.referenceTime`. A failure
// that stops the run is raised as UserError before the page is written; problems that do not
// stop it become warnings.
void runReport(Settings& current, const PlayerBackend& backend);

// Takes the snapshot of the player's statistics the next "since last time" period starts from.
// Problems become warnings.
void savePlayerSnapshot(const Settings& current, const PlayerBackend& backend);
