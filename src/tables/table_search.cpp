#include "tables/table_search.h"

#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "base/log.h"
#include "base/platform.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "os/folders.h"
#include "sources/player_backend.h"
#include "tables/course_cache.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kTableNotListed = "難易度表を読み込めませんでした(一覧に表示されません): ";

void reportUnreadableTable(const std::filesystem::path& file, const char* message, SearchButton button) {
    logLine(LogTag::Error, "An exception occurred while loading the difficulty table: ", message);
    if (button == SearchButton::Browse) logLine(LogTag::Error, "table name: ", file.string());
    addWarning(kTableNotListed + file.filename().string() + "\n  " + message);
}

// One ".bmt" file: listed when it decodes and has a name; its courses are collected either way.
// A file that cannot be read, is refused (not a regular file, too large) or does not decode
// stays with this file's warning; the search goes on.
void addTableFile(TableSearchPage& page, const std::filesystem::path& file, std::vector<DifficultyTable>& found,
                  std::vector<CourseEntry>& courses, SearchButton button) {
    try {
        const WholeFile table = readTableFile(file);
        if (table.outcome == WholeFile::NotOpened) {
            logLine(LogTag::Info, "Failed to open file: ", file.string());
            return;
        }
        if (table.outcome == WholeFile::Refused) {
            reportUnreadableTable(file, table.reason.c_str(), button);
            return;
        }
        const Expected<std::string> name = readTableNameAndCourses(table.bytes, courses);
        if (!name) {
            reportUnreadableTable(file, name.failure().detail.c_str(), button);
            return;
        }
        addFoundTable(page, found, *name, file.string());
    } catch (const std::bad_alloc& failure) {
        // A table too large for the memory left is left out like one that does not decode.
        reportUnreadableTable(file, failure.what(), button);
    }
}

// The ".bmt" files directly inside the table folder, in listing order; the extension's letter
// case must match. Throws std::filesystem::filesystem_error when the folder cannot be listed.
void addTableFiles(TableSearchPage& page, const std::filesystem::path& tableFolder,
                   std::vector<DifficultyTable>& found, std::vector<CourseEntry>& courses, SearchButton button) {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(tableFolder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bmt") {
            addTableFile(page, entry.path(), found, courses, button);
        }
    }
}

// Lists the table folder and returns the courses its files define, also those collected before
// a failure stopped the search.
std::vector<CourseEntry> listTableFiles(TableSearchPage& page, const std::filesystem::path& tableFolder,
                                        SearchButton button, std::vector<DifficultyTable>& found) {
    page.setTableListRedraw(false);
    std::vector<CourseEntry> courses;
    logLine(LogTag::Info, "table_path: ", tableFolder.string());
    try {
        addTableFiles(page, tableFolder, found, courses, button);
        page.setTableListRedraw(true);
        page.setStatusText(kSearchDone);
        if (found.empty()) {
            logLine(LogTag::Detail, "[", tableFolder.string(), "] に .bmtファイルがあるか確認してください");
            page.setStatusText(kNoTablesFound);
        }
    } catch (const std::filesystem::filesystem_error& failure) {
        page.setTableListRedraw(true);
        logLine(LogTag::ErrorTitleCase, "A filesystem error occurred: ", failure.what());
        page.setStatusText("無効なパスが入力されました");
    } catch (...) {
        // Whatever else stops the search (memory running out), the list is drawn again, the user
        // is told, and the courses read so far are still saved.
        page.setTableListRedraw(true);
        logLine(LogTag::ErrorTitleCase, "An unexpected error occurred");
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
    logLine(LogTag::Info, "Saving ", courses.size(), " course items to binary cache...");
    writeCourseCache(courses);
    showWarnings(kCourseCacheWarningsHeading);
}

// The folder the edit names where it is one, else the user's home folder: near a player either
// way, where the program's own working folder seldom is.
std::filesystem::path pickerStart(const std::string& editText) {
    const std::filesystem::path typed = trimUnicodeSpace(editText);
    std::error_code error;
    if (!typed.empty() && std::filesystem::is_directory(typed, error)) return typed;
    const std::optional<std::filesystem::path> home = os::homeFolder();
    return home ? *home : std::filesystem::current_path(error);
}

}  // namespace

void addFoundTable(TableSearchPage& page, std::vector<DifficultyTable>& found, const std::string& name,
                   const std::string& path) {
    const std::string displayName = utf8Lossy(name);
    page.addTableLine(displayName);
    found.push_back({displayName, path});
}

void browseTables(TableSearchPage& page, const PlayerBackend& backend, std::vector<DifficultyTable>& found) {
    if (const auto folder = platform().pickFolder("フォルダを選択してください", pickerStart(page.folderEditText()))) {
        page.setPlayerFolder(folder->string());
        page.refreshControls();
    }
    searchTables(page, backend, page.playerFolder(), SearchButton::Browse, found);
}

void reloadTables(TableSearchPage& page, const PlayerBackend& backend, std::vector<DifficultyTable>& found) {
    const std::string folder = trimUnicodeSpace(page.folderEditText());
    if (!folder.empty()) page.setPlayerFolder(folder);
    searchTables(page, backend, page.playerFolder(), SearchButton::Reload, found);
}

void searchTables(TableSearchPage& page, const PlayerBackend& backend, const std::string& playerFolder,
                  SearchButton button, std::vector<DifficultyTable>& found) {
    page.clearTableList();
    std::vector<DifficultyTable>().swap(found);
    logLine(LogTag::Info, "player_path: ", playerFolder);
    page.setStatusText("難易度表を検索しています…");
    backend.searchTables(page, playerFolder, button, found);
}

void searchTableFolder(TableSearchPage& page, const std::filesystem::path& tableFolder, SearchButton button,
                       std::vector<DifficultyTable>& found) {
    std::vector<CourseEntry> courses = listTableFiles(page, tableFolder, button, found);
    showWarnings(kTableSearchWarningsHeading);
    saveCourses(courses);
}
