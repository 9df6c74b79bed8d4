#pragma once

#include "config/settings.h"
#include "pipeline/run_context.h"

// Reads common.cfg into the process's player and "autoclose" override, and logs the choice; the
// first registered player when the file is missing or names none.
void loadCommonConfig();
// Writes the process's player and "autoclose" override to common.cfg; false when it could not.
bool saveCommonConfig();
// What the settings files take from the process's player.
SettingsPlayer currentSettingsPlayer();
// What the process's runs have worked out so far.
RunContext& currentRun();
