#pragma once

#include <string>
#include <vector>

// What the command line asks for. Options begin with "-" or "/" and are compared without
// regard to case; anything else is ignored. "--help" and "--version" are also accepted with
// their doubled dash, as Linux users type them.
struct CommandLine {
    // With instant: the keystroke calendar and/or the playcount ranking instead of the update record.
    bool calendar = false;
    bool ranking = false;
    bool clearStatus = false;
    bool instant = false;
    int backendOverride = -1;  // -1 none, 0 beatoraja, 1 BMZ; the last backend option wins
    bool help = false;
    bool version = false;
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
