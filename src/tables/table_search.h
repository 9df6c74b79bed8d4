#pragma once

#include <filesystem>

#include "tables/table_search_page.h"

// The search of a folder of ".bmt" files: every table it lists and the courses they define.
// Problems are logged and go to the warning list, shown when the search ends.
TableSearchResult searchTableFolder(const std::filesystem::path& tableFolder, SearchButton button);
