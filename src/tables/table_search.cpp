#include "tables/table_search.h"

#include <iostream>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include <sqlite3.h>

#include "base/platform.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "sources/beatoraja/installation_config.h"
#include "sources/bmz/database.h"
#include "tables/course_cache.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kBmzTableListQuery = "SELECT name, source_url FROM difficulty_tables ORDER BY id;";
constexpr const char* kSearchDone = "難易度表の検索が完了しました";
constexpr const char* kNoTablesFound = "難易度表が見つかりませんでした";
constexpr const char* kTableNotListed = "難易度表を読み込めませんでした(一覧に表示されません): ";

// Lists a found table on the page and in the process's found tables. Names from library.db are
// not checked by SQLite, so they are made valid UTF-8 for display; the path is kept byte for
// byte, since it has to name the same file (or match the same library.db row) later.
void addFoundTable(TableSearchPage& page, const std::string& name, const std::string& path) {
    const std::string displayName = utf8Lossy(name);
    page.addTableLine(displayName);
    processSettings().foundTables.push_back({displayName, path});
}

void reportUnreadableTable(const std::filesystem::path& file, const char* message, SearchButton button) {
    std::cerr << "[ERROR] An exception occurred while loading the difficulty table: " << message << '\n';
    if (button == SearchButton::Browse) std::cerr << "[ERROR] table name: " << file.string() << '\n';
    addWarning(kTableNotListed + file.filename().string() + "\n  " + message);
}

// One ".bmt" file: listed when it decodes and has a name; its courses are collected either way.
// A file that cannot be read, is refused (not a regular file, too large) or does not decode
// stays with this file's warning; the search goes on.
void addTableFile(TableSearchPage& page, const std::filesystem::path& file, std::vector<CourseEntry>& courses,
                  SearchButton button) {
    try {
        const std::optional<std::string> bytes = readTableFile(file);
        if (!bytes) {
            std::cout << "[INFO] Failed to open file: " << file.string() << '\n';
            return;
        }
        const std::string name = readTableNameAndCourses(*bytes, courses);
        addFoundTable(page, name, file.string());
    } catch (const std::exception& failure) {
        reportUnreadableTable(file, failure.what(), button);
    } catch (...) {
        std::cerr << "[ERROR] An unknown exception occurred while loading the difficulty table.\n";
        addWarning(kTableNotListed + file.filename().string());
    }
}

// The ".bmt" files directly inside the table folder, in listing order; the extension's letter
// case must match. Throws std::filesystem::filesystem_error when the folder cannot be listed.
void addTableFiles(TableSearchPage& page, const std::filesystem::path& tableFolder,
                   std::vector<CourseEntry>& courses, SearchButton button) {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(tableFolder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bmt") {
            addTableFile(page, entry.path(), courses, button);
        }
    }
}

// The beatoraja branch: lists the installation's table folder and returns the
// courses its files define, also those collected before a failure stopped the search.
std::vector<CourseEntry> searchBeatorajaTables(TableSearchPage& page, const std::string& playerFolder,
                                               SearchButton button) {
    page.setTableListRedraw(false);
    std::vector<CourseEntry> courses;
    const std::filesystem::path tableFolder = readInstallationPaths(playerFolder).tableFolder;
    std::cout << "[INFO] table_path: " << tableFolder.string() << '\n';
    try {
        addTableFiles(page, tableFolder, courses, button);
        page.setTableListRedraw(true);
        page.setStatusText(kSearchDone);
        if (processSettings().foundTables.empty()) {
            std::cerr << "[" << tableFolder.string() << "] に .bmtファイルがあるか確認してください\n";
            page.setStatusText(kNoTablesFound);
        }
    } catch (const std::filesystem::filesystem_error& failure) {
        page.setTableListRedraw(true);
        std::cerr << "[Error] A filesystem error occurred: " << failure.what() << '\n';
        page.setStatusText("無効なパスが入力されました");
    } catch (...) {
        page.setTableListRedraw(true);
        std::cerr << "[Error] An unexpected error occurred\n";
        addWarning("難易度表の検索中に予期せぬエラーが発生しました。");
    }
    return courses;
}

// Two tables may define the same course; the first file read names it.
void removeRepeatedCourses(std::vector<CourseEntry>& courses) {
    std::unordered_set<std::string> seen;
    std::erase_if(courses, [&](const CourseEntry& course) { return !seen.insert(course.hashes).second; });
}

void saveCourses(std::vector<CourseEntry>& courses) {
    if (courses.empty()) return;
    removeRepeatedCourses(courses);
    std::cout << "[INFO] Saving " << courses.size() << " course items to binary cache...\n";
    writeCourseCache(courses);
    showWarnings(kCourseCacheWarningsHeading);
}

}  // namespace

void browseTables(TableSearchPage& page) {
    if (const auto folder = platform().pickFolder("フォルダを選択してください")) {
        page.setPlayerFolder(folder->string());
        page.refreshControls();
    }
    searchTables(page, page.playerFolder(), SearchButton::Browse);
}

void reloadTables(TableSearchPage& page) {
    const std::string folder = trimUnicodeSpace(page.folderEditText());
    if (!folder.empty()) page.setPlayerFolder(folder);
    searchTables(page, page.playerFolder(), SearchButton::Reload);
}

void searchTables(TableSearchPage& page, const std::string& playerFolder, SearchButton button) {
    page.clearTableList();
    std::vector<DifficultyTable>().swap(processSettings().foundTables);
    std::cout << "[INFO] player_path: " << playerFolder << '\n';
    page.setStatusText("難易度表を検索しています…");
    if (currentBackend() == Backend::BMZ) {
        listBmzTables(page, playerFolder);
        return;
    }
    std::vector<CourseEntry> courses = searchBeatorajaTables(page, playerFolder, button);
    showWarnings(kTableSearchWarningsHeading);
    saveCourses(courses);
}

void listBmzTables(TableSearchPage& page, const std::string& playerFolder) {
    const std::filesystem::path database = songDatabasePath(playerFolder);
    if (playerFolder.empty() || !pathExists(database)) {
        std::cerr << "[ERROR] library.db not found: " << database.string() << '\n';
        page.setStatusText("library.db が見つかりません");
        return;
    }
    std::vector<BmzTableName> tables;
    if (readBmzTableList(database, tables)) {
        page.setStatusText("難易度表を読み込めませんでした");
        addWarning(
            "BMZの難易度表一覧(library.db)を読み込めませんでした。BMZを終了してから再読込してください。\n  " +
            database.string());
        showWarnings(kTableSearchWarningsHeading);
        return;
    }
    page.setTableListRedraw(false);
    for (const BmzTableName& table : tables) addFoundTable(page, table.name, table.url);
    page.setTableListRedraw(true);
    page.setStatusText(processSettings().foundTables.empty() ? kNoTablesFound : kSearchDone);
}

FetchStatus readBmzTableList(const std::filesystem::path& libraryDb, std::vector<BmzTableName>& tables) {
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return fetchFailure();
    SqliteStatement query;
    if (!prepareStatement(db.get(), kBmzTableListQuery, query)) return fetchFailure();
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
