#pragma once

#include <string>

#include "config/settings.h"
#include "model/records.h"
#include "pipeline/delta_assembly.h"
#include "pipeline/run_context.h"
#include "sources/player_backend.h"

// One complete update report for `current`, read through `backend`: checks the player's folder
// and databases, drops the chosen table files that vanished from `current`, reads the play statistics and the updates
// of the period, writes "<run.outputName>.html" in the working folder and, when asked, opens it.
// The period's start the run finds is kept in `run`. A failure that stops the run is raised as
// UserError before the page is written; problems that do not stop it become warnings.
void runReport(Settings& current, RunContext& run, const PlayerBackend& backend);

// The player's files `current` names, once the player folder and its statistics are known to be
// there (else UserError with the update record's message); drops the chosen table files that
// vanished from `current`.
PlayerFiles checkedPlayerFiles(Settings& current, const PlayerBackend& backend);

// The improvements of the period the update record of `current` would report, found as it finds
// them in `files` (from checkedPlayerFiles), without level labels; the period's start is kept in
// `run`. Raises the update record's messages as UserError; reads nothing it would not read.
ReportMap readPeriodImprovements(const Settings& current, RunContext& run, const PlayerBackend& backend,
                                 const PlayerFiles& files);

// The page name `current`'s output-name template gives for `backend`'s player and the period of
// `run` (without ".html").
std::string resolvedOutputName(const Settings& current, const RunContext& run, const PlayerBackend& backend);
// Resolves the page name into `run`, telling the log.
void resolveRunOutputName(const Settings& current, RunContext& run, const PlayerBackend& backend);

// Takes the snapshot of the player's statistics the next "since last time" period starts from.
// Problems become warnings.
void savePlayerSnapshot(const Settings& current, const PlayerBackend& backend);
