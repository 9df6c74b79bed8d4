/*
 * Turns the tables kept in library.db into maps from chart MD5 to level label, and into a list for
 * the table search. For the maps, readFeedingTables matches library ids to positions in the chosen
 * list by URL, then one pass over the entries hands each label to those positions, so results line
 * up by index with the tables asked for. loadBmzLevelMaps and readBmzTableList return a Failure
 * when the library cannot be read; readBmzLevelMaps and listBmzTables wrap them and turn it into a
 * warning for the user.
 */
#include "sources/bmz/difficulty_tables.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include <sqlite3.h>

#include "base/log.h"
#include "base/warnings.h"
#include "os/utf8_path.h"
#include "sources/bmz/database.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kTableListQuery = "SELECT name, source_url FROM difficulty_tables ORDER BY id;";
// Needs no ORDER BY, since the rows go into a map keyed by id.
constexpr const char* kFeedingTablesQuery = "SELECT id, symbol, source_url FROM difficulty_tables;";
// Every table's entries in one pass in the order they were added: a query per table through the
// index on table_id fetches each entry's row apart and takes several times as long.
const std::string kEntryLevelsQuery = std::string("SELECT dte.table_id, dte.level, ") + kBmzEntryMd5Expression +
                                      " FROM difficulty_table_entries dte ORDER BY dte.id;";

// library.db could not be opened or queried; what went wrong is in the log.
Failure unreadableLibrary(const std::filesystem::path& libraryDb) {
    // EIO stands for whichever step failed; SQLite's own code is not passed on.
    return {fetchFailure(EIO), "unable to read BMZ library.db: " + os::utf8FromPath(libraryDb)};
}

}  // namespace

std::string unreadableBmzTablesWarning(const std::filesystem::path& libraryDb) {
    return "BMZの難易度表(library.db)を読み込めませんでした。難易度は空欄として処理します。\n  " +
           os::utf8FromPath(libraryDb);
}

std::string emptyBmzTableWarning(const std::string& url) {
    return "BMZの難易度表が library.db に見つからないか、空でした(この表の難易度は空欄になります)。\n  " +
           url;
}

std::vector<LevelMap> readBmzLevelMaps(const std::vector<DifficultyTable>& tables,
                                       const std::filesystem::path& libraryDb) {
    Expected<std::vector<LevelMap>> loaded = loadBmzLevelMaps(libraryDb, tables);
    if (!loaded) {
        addWarning(unreadableBmzTablesWarning(libraryDb));
        // Still one map per table, so callers can go on indexing by table number.
        return std::vector<LevelMap>(tables.size());
    }
    return std::move(loaded).value();
}

bool readFeedingTables(sqlite3* db, const std::vector<DifficultyTable>& tables, FeedingTables& feeding) {
    SqliteStatement query;
    if (!prepareStatement(db, kFeedingTablesQuery, query)) return false;
    sqlite3_stmt* row = query.get();
    return stepRows(row, [&] {
        const std::string_view url = columnView(row, 2);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            // The URLs must match byte for byte; a trailing slash on one side is enough to miss.
            // The loop runs on after a match, because the same URL may be chosen twice, say at
            // positions 0 and 3, and both need the labels.
            if (tables[i].path != url) continue;
            // The entry is created only on a match, so a library table nobody chose has no id
            // here; loadBmzLevelMaps relies on that to skip its entries.
            FeedingTable& table = feeding[columnInt64(row, 0)];
            table.symbol = columnText(row, 1);
            table.chosen.push_back(i);
        }
    }) == SQLITE_DONE;
}

Expected<std::vector<LevelMap>> loadBmzLevelMaps(const std::filesystem::path& libraryDb,
                                                 const std::vector<DifficultyTable>& tables) {
    // Returns before the library is opened, so a missing library.db goes unmentioned when no table
    // is chosen.
    if (tables.empty()) return std::vector<LevelMap>();
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return unreadableLibrary(libraryDb);
    FeedingTables feeding;
    SqliteStatement entries;
    if (!readFeedingTables(db.get(), tables, feeding) || !prepareStatement(db.get(), kEntryLevelsQuery, entries)) {
        return unreadableLibrary(libraryDb);
    }
    // A chart listed again, in the same table or another with the same URL, takes the label of
    // the entry added last.
    std::vector<LevelMap> levels(tables.size());
    sqlite3_stmt* row = entries.get();
    const bool complete = stepRows(row, [&] {
        const auto table = feeding.find(columnInt64(row, 0));
        if (table == feeding.end()) return;
        const std::string md5 = columnText(row, 2);
        // The maps are keyed by MD5, so an entry that resolves to none cannot be listed.
        if (md5.empty()) return;
        // If table 7 has the symbol "sl" and feeds positions 0 and 2, its entry with level "3"
        // puts "sl3" into levels[0] and levels[2].
        const std::string label = table->second.symbol + columnText(row, 1);
        for (const std::size_t chosen : table->second.chosen) levels[chosen].list(md5, label);
    }) == SQLITE_DONE;
    // A pass that breaks off is logged for each chosen table, as the pass is shared by them; the
    // maps keep the entries read up to then.
    if (!complete) {
        for (const DifficultyTable& table : tables) logLine(LogTag::Error, "Failed to read BMZ table: ", table.path);
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // A URL the library does not know and a table whose entries gave no MD5 both end as an
        // empty map, hence one warning for both.
        if (levels[i].empty()) addWarning(emptyBmzTableWarning(tables[i].path));
    }
    return levels;
}

TableSearchResult listBmzTables(const std::filesystem::path& libraryDb) {
    const Expected<std::vector<BmzTableName>> tables = readBmzTableList(libraryDb);
    if (!tables) {
        addWarning(
            "BMZの難易度表一覧(library.db)を読み込めませんでした。BMZを終了してから再読込してください。\n  " +
            os::utf8FromPath(libraryDb));
        return {{}, "難易度表を読み込めませんでした", true, {}};
    }
    TableSearchResult result;
    for (const BmzTableName& table : *tables) result.found.push_back(foundTable(table.name, table.url));
    // An empty list is a successful search with its own status, unlike the unreadable library
    // above.
    result.status = result.found.empty() ? kNoTablesFound : kSearchDone;
    return result;
}

Expected<std::vector<BmzTableName>> readBmzTableList(const std::filesystem::path& libraryDb) {
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return unreadableLibrary(libraryDb);
    SqliteStatement query;
    if (!prepareStatement(db.get(), kTableListQuery, query)) return unreadableLibrary(libraryDb);
    std::vector<BmzTableName> tables;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        std::string url = columnText(query.get(), 1);
        // The URL is what a chosen table is matched by, so a table without one could not be found
        // again.
        if (url.empty()) continue;
        std::string name = columnText(query.get(), 0);
        // Braced initialisers are evaluated left to right, so an unnamed table copies `url` as its
        // name before `url` is moved away. Swapping the two members would break this.
        tables.push_back({name.empty() ? url : std::move(name), std::move(url)});
    }
    // Only SQLITE_DONE means the list is whole; after any other ending the tables collected so far
    // are dropped.
    if (result != SQLITE_DONE) return unreadableLibrary(libraryDb);
    logLine(LogTag::Info, "BMZ difficulty tables: ", tables.size());
    return tables;
}
