#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backends/registry.h"

// What the command line asks for. Options begin with "-" or "/" and are compared without
// regard to case; anything else is ignored. "--help" and "--version" are also accepted with
// their doubled dash, as Linux users type them.
struct CommandLine {
    // With instant: the keystroke calendar and/or the playcount ranking instead of the update record.
    bool calendar = false;
    bool ranking = false;
    bool clearStatus = false;
    bool instant = false;
    std::optional<Backend> backendOverride;  // a registered player's option; the last one wins
    bool help = false;
    bool version = false;
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
