#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/clear_status.h"
#include "tables/difficulty_table.h"

// The clear status's listings as last read, kept in the working folder: reading twenty tables and
// a song table of two hundred thousand rows takes several times as long as the player's scores,
// and both change far less often. A listing kept is used only while the files it was read from
// are exactly as they were.

// What the listings of `tables` are read from: the chosen tables, this program's build, and the
// size, times and identity of each file of `sources` and of its "-wal" file (where a database's
// latest changes may be). Any change to one of them gives another text.
struct ListingCacheKey {
    std::string text;
    // No source was modified in the last seconds. A file's times move in clock ticks, so a file
    // changed again within the tick it was read in would keep its stamp: listings read from a
    // file that recent are not kept.
    bool settled = true;
};
ListingCacheKey listingCacheKey(const std::vector<DifficultyTable>& tables,
                                const std::vector<std::filesystem::path>& sources);

// The listings kept in `file` under `key`; nullopt when there is none, it was kept under another
// key, or the file is damaged.
std::optional<std::vector<TableListing>> readListingCache(const std::filesystem::path& file, std::string_view key);

// Keeps `listings` in `file` under `key`. Only the log hears of a failure: the page does not need
// the file.
void writeListingCache(const std::filesystem::path& file, std::string_view key,
                       const std::vector<TableListing>& listings);
