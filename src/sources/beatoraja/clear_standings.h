#pragma once

#include <filesystem>
#include <vector>

#include "model/clear_status.h"
#include "model/fetch_status.h"
#include "tables/difficulty_table.h"

// The clear status of beatoraja tables: their ".bmt" files and the player's best from score.db.

// One listing per table of `tables` (their paths are ".bmt" files), levels in the file's order.
// A file that cannot be read or decoded is listed unreadable, with the level maps' warning.
std::vector<TableListing> readBeatorajaTableListings(const std::vector<DifficultyTable>& tables);

// Fills in what the song data `songDb` knows of the listed charts: entries named only by MD5
// (and course members) find their SHA-256, and every chart the player has its title and note
// count.
FetchStatus readBeatorajaListedSongs(const std::filesystem::path& songDb, std::vector<TableListing>& listings);

// The player's best clear, BP and EX score of every listed chart and course over their rows in
// `scoreDb`.
FetchStatus readBeatorajaStandings(const std::filesystem::path& scoreDb, std::vector<TableListing>& listings);
