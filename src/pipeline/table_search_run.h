#pragma once

#include <string>
#include <vector>

#include "sources/player_backend.h"
#include "tables/difficulty_table.h"
#include "tables/table_search_page.h"

// Button "参照": lets the user pick the player folder, then searches the stored folder. A
// cancelled picker keeps the stored folder.
void browseTables(TableSearchPage& page, const PlayerBackend& backend, std::vector<DifficultyTable>& found);
// Button "再読込": takes the folder edit's trimmed text as the player folder when it is not
// empty, then searches the stored folder.
void reloadTables(TableSearchPage& page, const PlayerBackend& backend, std::vector<DifficultyTable>& found);

// Rebuilds `found` and the page's list from the player folder, searching as `backend` does.
// Problems are logged, shown on the status line and shown as warnings at the end; the courses
// the search found then replace the course cache.
void searchTables(TableSearchPage& page, const PlayerBackend& backend, const std::string& playerFolder,
                  SearchButton button, std::vector<DifficultyTable>& found);
