#pragma once

#include <string>

#include "config/settings.h"
#include "pipeline/run_context.h"

class PlayerBackend;

// The clear status page's file in the working folder: "clear.html", "clear_bmz.html" for BMZ.
std::string clearStatusFileName(const PlayerBackend& backend);

// Writes the clear status of the tables `current` chooses: every level of each table with the
// player's lamps now and what the period the update record of `current` and `run` reports changed. A
// failure that stops it is raised as UserError with the user's message, and an older page stays as
// it was; problems that do not stop it become warnings.
void writeClearStatus(Settings current, RunContext run, const PlayerBackend& backend);
