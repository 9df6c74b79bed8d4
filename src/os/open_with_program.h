#pragma once

#include <filesystem>

namespace os {

// The outcome of asking the system to open a file with its associated program.
struct OpenResult {
    bool opened = false;
    int code = 0;  // the launcher's exit status or error number when opening failed
};

// Opens `file` with the program the user's desktop associates with it, and waits until the
// launcher has handed it over.
OpenResult openWithAssociatedProgram(const std::filesystem::path& file);

}  // namespace os
