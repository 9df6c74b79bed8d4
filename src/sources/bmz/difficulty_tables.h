#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/expected.h"
#include "model/fetch_status.h"
#include "sources/sqlite_handle.h"
#include "tables/difficulty_table.h"
#include "tables/level_matching.h"
#include "tables/table_search_page.h"

// BMZ keeps its difficulty tables in library.db, each named by its source URL.

// The lower-cased MD5 of a difficulty_table_entries row `dte`: its own, or for an entry with only a
// SHA-256 that of the chart in library.db's charts; '' when neither gives one.
inline constexpr const char* kBmzEntryMd5Expression =
    "LOWER(CASE WHEN dte.md5 <> '' THEN dte.md5 ELSE COALESCE(("
    "SELECT c.md5 FROM charts c WHERE dte.sha256 <> '' AND c.sha256 = LOWER(dte.sha256) LIMIT 1), '') END)";

// One of library.db's tables that feeds chosen tables: its symbol and their numbers.
struct FeedingTable {
    std::string symbol;
    std::vector<std::size_t> chosen;
};
using FeedingTables = std::unordered_map<std::int64_t, FeedingTable>;

// The tables of library.db that the chosen `tables` name by URL, by id; false (logged) when they
// cannot be read.
bool readFeedingTables(sqlite3* db, const std::vector<DifficultyTable>& tables, FeedingTables& feeding);

// The warnings that a library.db's tables cannot be read at all, and that one table is missing
// from it or empty; the level maps and the clear status give the same.
std::string unreadableBmzTablesWarning(const std::filesystem::path& libraryDb);
std::string emptyBmzTableWarning(const std::string& url);

// One map per table of `tables` (their paths are source URLs) from `libraryDb`. A database that
// cannot be read gives empty maps and one warning; a table without entries an empty map and a
// warning.
std::vector<LevelMap> readBmzLevelMaps(const std::vector<DifficultyTable>& tables,
                                       const std::filesystem::path& libraryDb);

// One map per table of `tables` read from `libraryDb` (none when there are no tables); a table
// without entries gets an empty map and a warning. Fails (EIO, the database named) when the
// database cannot be opened or queried.
Expected<std::vector<LevelMap>> loadBmzLevelMaps(const std::filesystem::path& libraryDb,
                                                 const std::vector<DifficultyTable>& tables);

// The table search: the tables of `libraryDb`; a library that cannot be read is a warning, to be
// shown when the search ends.
TableSearchResult listBmzTables(const std::filesystem::path& libraryDb);

struct BmzTableName {
    std::string name;  // the table's name, or its URL when it has none
    std::string url;
};

// BMZ's difficulty tables with a source URL, in id order. Fails as loadBmzLevelMaps does.
Expected<std::vector<BmzTableName>> readBmzTableList(const std::filesystem::path& libraryDb);
