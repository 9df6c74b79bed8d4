#pragma once

#include <filesystem>
#include <vector>

#include "model/clear_status.h"
#include "model/fetch_status.h"
#include "tables/difficulty_table.h"

// The clear status of BMZ tables: their entries from library.db and the player's best from the
// profile's score.db.

// One listing per table of `tables` (their paths are source URLs), its levels in the natural
// order of their texts. A database that cannot be read lists every table unreadable, with one
// warning; a table without entries is listed empty with the level maps' warning.
std::vector<TableListing> readBmzTableListings(const std::vector<DifficultyTable>& tables,
                                               const std::filesystem::path& libraryDb);

// Fills in the listed charts' titles and note counts, and the hash an entry left out, from the
// charts of `libraryDb`.
FetchStatus readBmzListedSongs(const std::filesystem::path& libraryDb, std::vector<TableListing>& listings);

// The player's best lamp, BP and EX score of every listed chart over its local plays in
// `scoreDb`.
FetchStatus readBmzStandings(const std::filesystem::path& scoreDb, std::vector<TableListing>& listings);
