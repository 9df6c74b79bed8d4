#include "app/backend_choice.h"

#include "backends/registry.h"
#include "base/log.h"

ProcessSettings& processSettings() {
    static ProcessSettings instance;
    return instance;
}

void loadCommonConfig() {
    ProcessSettings& process = processSettings();
    const std::optional<CommonConfig> common = readCommonConfig();
    if (!common) {
        process.backend = registeredBackends().front();
        logLine(LogTag::Info, "common.cfg not found. Using ", backendEntry(process.backend).displayName, ".");
        return;
    }
    if (common->backend) process.backend = backendOfConfigName(*common->backend);
    if (common->autoCloseOverride >= 0) process.autoCloseOverride = common->autoCloseOverride;
    logLine(LogTag::Info, "Backend (common.cfg): ", backendEntry(process.backend).displayName);
}

bool saveCommonConfig() {
    const ProcessSettings& process = processSettings();
    return writeCommonConfig(backendEntry(process.backend).configName, process.autoCloseOverride);
}

SettingsPlayer currentSettingsPlayer() { return settingsPlayer(currentBackend()); }

RunContext& currentRun() {
    static RunContext run;
    return run;
}
