#include "sources/bmz/difficulty_tables.h"

#include <iostream>
#include <utility>

#include <sqlite3.h>

#include "base/warnings.h"
#include "sources/bmz/database.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kTableListQuery = "SELECT name, source_url FROM difficulty_tables ORDER BY id;";
const std::string kLevelQuery =
    std::string("SELECT dt.symbol, dte.level, ") + kBmzEntryMd5Expression +
    " FROM difficulty_table_entries dte JOIN difficulty_tables dt ON dt.id = dte.table_id "
    "WHERE dt.source_url = ?1;";

// Reads one table's labels with the prepared level query; the statement is reset afterwards.
LevelMap readBmzTableLevels(sqlite3_stmt* query, const std::string& url) {
    LevelMap levels = emptyLevelMap();
    sqlite3_bind_text(query, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(query)) == SQLITE_ROW) {
        std::string md5 = columnText(query, 2);
        if (!md5.empty()) {
            levels.insert_or_assign(std::move(md5), columnText(query, 0) + columnText(query, 1));
        }
    }
    sqlite3_reset(query);
    sqlite3_clear_bindings(query);
    if (result != SQLITE_DONE) std::cerr << "[ERROR] Failed to read BMZ table: " << url << '\n';
    return levels;
}

}  // namespace

std::string unreadableBmzTablesWarning(const std::filesystem::path& libraryDb) {
    return "BMZの難易度表(library.db)を読み込めませんでした。難易度は空欄として処理します。\n  " +
           libraryDb.string();
}

std::string emptyBmzTableWarning(const std::string& url) {
    return "BMZの難易度表が library.db に見つからないか、空でした(この表の難易度は空欄になります)。\n  " +
           url;
}

std::vector<LevelMap> readBmzLevelMaps(const std::vector<DifficultyTable>& tables,
                                       const std::filesystem::path& libraryDb) {
    std::vector<LevelMap> maps;
    if (loadBmzLevelMaps(libraryDb, tables, maps)) {
        addWarning(unreadableBmzTablesWarning(libraryDb));
    }
    maps.resize(tables.size());
    return maps;
}

FetchStatus loadBmzLevelMaps(const std::filesystem::path& libraryDb,
                             const std::vector<DifficultyTable>& tables, std::vector<LevelMap>& maps) {
    if (tables.empty()) return fetchSuccess();
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return fetchFailure();
    SqliteStatement query;
    if (!prepareStatement(db.get(), kLevelQuery, query)) return fetchFailure();
    for (const DifficultyTable& table : tables) {
        LevelMap levels = readBmzTableLevels(query.get(), table.path);
        if (levels.empty()) {
            addWarning(emptyBmzTableWarning(table.path));
        }
        maps.push_back(std::move(levels));
    }
    return fetchSuccess();
}

void listBmzTables(TableSearchPage& page, const std::filesystem::path& libraryDb,
                   std::vector<DifficultyTable>& found) {
    std::vector<BmzTableName> tables;
    if (readBmzTableList(libraryDb, tables)) {
        page.setStatusText("難易度表を読み込めませんでした");
        addWarning(
            "BMZの難易度表一覧(library.db)を読み込めませんでした。BMZを終了してから再読込してください。\n  " +
            libraryDb.string());
        showWarnings(kTableSearchWarningsHeading);
        return;
    }
    page.setTableListRedraw(false);
    for (const BmzTableName& table : tables) addFoundTable(page, found, table.name, table.url);
    page.setTableListRedraw(true);
    page.setStatusText(found.empty() ? kNoTablesFound : kSearchDone);
}

FetchStatus readBmzTableList(const std::filesystem::path& libraryDb, std::vector<BmzTableName>& tables) {
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return fetchFailure();
    SqliteStatement query;
    if (!prepareStatement(db.get(), kTableListQuery, query)) return fetchFailure();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        std::string url = columnText(query.get(), 1);
        if (url.empty()) continue;
        std::string name = columnText(query.get(), 0);
        tables.push_back({name.empty() ? url : std::move(name), std::move(url)});
    }
    if (result != SQLITE_DONE) return fetchFailure();
    std::cout << "[INFO] BMZ difficulty tables: " << tables.size() << '\n';
    return fetchSuccess();
}
