#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "backends/registry.h"
#include "base/user_error.h"
#include "pipeline/report_run.h"
#include "support/working_folder.h"

// Every file and folder under `root` with its bytes, to prove a run left an installation as it was.
inline std::map<std::filesystem::path, std::string> filesUnder(const std::filesystem::path& root) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        files[entry.path()] = entry.is_regular_file() ? readFileBytes(entry.path()) : "(folder)";
    }
    return files;
}

// The user message of a report run that stops, or "no failure".
inline std::string reportFailure(Settings& live, RunContext& run, Backend backend) {
    try {
        runReport(live, run, playerBackend(backend));
    } catch (const UserError& error) {
        return error.what();
    }
    return "no failure";
}

// One report and the player snapshot after it, as instant mode runs them; expects every file
// under `installation` unchanged and returns the bytes of the written `page`.
inline std::string reportAndSnapshot(Settings& live, RunContext& run, Backend backend,
                                     const std::filesystem::path& installation,
                                     const std::filesystem::path& page) {
    const auto before = filesUnder(installation);
    runReport(live, run, playerBackend(backend));
    savePlayerSnapshot(live, playerBackend(backend));
    EXPECT_EQ(filesUnder(installation), before);
    return readFileBytes(page);
}
