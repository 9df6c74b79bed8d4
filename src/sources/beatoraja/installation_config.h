#pragma once

#include <filesystem>

// Where a beatoraja installation keeps the files the report reads besides the player folder.
struct InstallationPaths {
    std::filesystem::path songDatabase;  // beatoraja's "songpath", by default "songdata.db"
    std::filesystem::path tableFolder;   // beatoraja's "tablepath", by default "table"
};

// The paths named by the system configuration of the installation that holds `playerFolder`:
// its root is two folder levels above the player folder, its configuration "config_sys.json"
// there, else "config.json" (older builds). Relative paths resolve against the root, absolute
// ones stand. A missing file or key gives the default; an unreadable file gives the defaults
// and one log line. The file is only read, never written.
InstallationPaths readInstallationPaths(const std::filesystem::path& playerFolder);
