#pragma once

#include <filesystem>

// The outside player's song database, two folder levels above the player folder:
// "songdata.db" for beatoraja, "library.db" for BMZ.
std::filesystem::path songDatabasePath(const std::filesystem::path& playerFolder);
