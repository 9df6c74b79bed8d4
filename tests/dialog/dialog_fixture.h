#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/warnings.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/captured_log.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"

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
