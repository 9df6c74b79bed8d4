#pragma once

#include <string>

// One difficulty table as the lists show it.
struct DifficultyTable {
    std::string name;  // display name, UTF-8
    // beatoraja: full path of the ".bmt" file; BMZ: the table's source URL in library.db.
    std::string path;

    bool operator==(const DifficultyTable&) const = default;
};
