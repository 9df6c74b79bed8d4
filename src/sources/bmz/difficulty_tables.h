#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/fetch_status.h"
#include "tables/difficulty_table.h"
#include "tables/level_matching.h"
#include "tables/table_search_page.h"

// BMZ keeps its difficulty tables in library.db, each named by its source URL.

// One map per table of `tables` (their paths are source URLs) from `libraryDb`. A database that
// cannot be read gives empty maps and one warning; a table without entries an empty map and a
// warning.
std::vector<LevelMap> readBmzLevelMaps(const std::vector<DifficultyTable>& tables,
                                       const std::filesystem::path& libraryDb);

// Appends one map per table of `tables` read from `libraryDb`. A failure to open or query the
// database leaves `maps` empty; a table without entries gets an empty map and a warning.
FetchStatus loadBmzLevelMaps(const std::filesystem::path& libraryDb,
                             const std::vector<DifficultyTable>& tables, std::vector<LevelMap>& maps);

// The table search: lists the tables of `libraryDb` on the page and in `found`.
void listBmzTables(TableSearchPage& page, const std::filesystem::path& libraryDb,
                   std::vector<DifficultyTable>& found);

struct BmzTableName {
    std::string name;  // the table's name, or its URL when it has none
    std::string url;
};

// Appends BMZ's difficulty tables with a source URL, in id order. On a failure the names read
// so far stay in `tables`.
FetchStatus readBmzTableList(const std::filesystem::path& libraryDb, std::vector<BmzTableName>& tables);
