#pragma once

#include <string>

#include "config/settings.h"
#include "model/records.h"
#include "pipeline/delta_assembly.h"
#include "sources/player_backend.h"

// One complete update report for `current`, read through `backend`: checks the player's folder
// and databases, drops the chosen table files that vanished from `current`, reads the play statistics and the updates
// of the period, writes "<resolvedOutputName>.html" in the working folder and, when asked, opens
// it. The period's start the run finds is written back into `current.referenceTime`. A failure
// that stops the run is raised as UserError before the page is written; problems that do not
// stop it become warnings.
void runReport(Settings& current, const PlayerBackend& backend);

// The player's files `current` names, once the player folder and its statistics are known to be
// there (else UserError with the update record's message); drops the chosen table files that
// vanished from `current`.
PlayerFiles checkedPlayerFiles(Settings& current, const PlayerBackend& backend);

// The improvements of the period the update record of `current` would report, found as it finds
// them in `files` (from checkedPlayerFiles), without level labels; the period's start is written
// into `current.referenceTime`. Raises the update record's messages as UserError; reads nothing it
// would not read.
ReportMap readPeriodImprovements(Settings& current, const PlayerBackend& backend, const PlayerFiles& files);

// The page name `current`'s output-name template gives for `backend`'s player (without ".html").
std::string resolvedOutputName(const Settings& current, const PlayerBackend& backend);

// Takes the snapshot of the player's statistics the next "since last time" period starts from.
// Problems become warnings.
void savePlayerSnapshot(const Settings& current, const PlayerBackend& backend);
