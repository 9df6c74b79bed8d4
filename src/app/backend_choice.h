#pragma once

#include "backends/registry.h"
#include "config/settings.h"
#include "pipeline/run_context.h"

// What the process holds from start to end beside one run's results: the settings in use (as
// loaded, or as the dialog saved them last), the player whose files it reads and common.cfg's
// "autoclose" override.
struct ProcessSettings {
    Settings current = defaultSettings();
    Backend backend = Backend::beatoraja;
    int autoCloseOverride = -1;  // -1 when common.cfg has none
};

ProcessSettings& processSettings();
inline Settings& settings() { return processSettings().current; }
inline Backend currentBackend() { return processSettings().backend; }

// Reads common.cfg into the process's player and "autoclose" override, and logs the choice; the
// first registered player when the file is missing or names none.
void loadCommonConfig();
// Writes the process's player and "autoclose" override to common.cfg; false when it could not.
bool saveCommonConfig();
// What the settings files take from the process's player.
SettingsPlayer currentSettingsPlayer();
// What the process's runs have worked out so far.
RunContext& currentRun();
