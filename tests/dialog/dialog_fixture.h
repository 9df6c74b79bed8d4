#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/backend_choice.h"
#include "base/warnings.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/captured_log.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"

// The live settings and backend at their defaults, beatoraja.
inline void resetProcessSettings() {
    processSettings() = ProcessSettings{};
}

// The process's player's settings.cfg read into the settings in use, as start-up reads it; false
// when it could not be opened.
inline bool readSettingsIntoProcess() {
    Expected<Settings> loaded = loadSettings(currentSettingsPlayer(), processSettings().autoCloseOverride);
    if (loaded) settings() = std::move(loaded).value();
    return loaded.hasValue();
}

// A fresh process state in a temporary working folder, the log captured, every box recorded:
// what a dialog starts from, whichever toolkit draws it.
class DialogStateTest : public ::testing::Test {
protected:
    DialogStateTest() {
        resetProcessSettings();
        takeWarnings();
    }
    ~DialogStateTest() override {
        resetProcessSettings();
        takeWarnings();
    }

    // The texts of the boxes shown so far, in order.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : platform.boxes) texts.push_back(box.text);
        return texts;
    }

    ScopedWorkingFolder folder;
    CapturedLog log;
    RecordingPlatform platform;
};
