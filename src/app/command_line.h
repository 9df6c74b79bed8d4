#pragma once

#include <string>
#include <vector>

// What the command line asks for. Options begin with "-" or "/" and are compared without
// regard to case; anything else is ignored.
struct CommandLine {
    // With instant: the keystroke calendar and/or the playcount ranking instead of the update record.
    bool calendar = false;
    bool ranking = false;
    bool instant = false;
    int backendOverride = -1;  // -1 none, 0 beatoraja, 1 BMZ; the last backend option wins
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
