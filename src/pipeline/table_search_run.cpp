/*
 * Runs the table search behind two buttons of a page and brings the page's list, the caller's
 * `found` and the course cache up to date with its result. browseTables and reloadTables differ in
 * how they settle the page's player folder; both then pass that folder to searchTables, which
 * empties the old list, asks the backend, shows and hands over the tables, and saves the courses
 * last.
 */
#include "pipeline/table_search_run.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/log.h"
#include "base/platform.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "os/folders.h"
#include "os/utf8_path.h"
#include "tables/course_cache.h"

namespace {

// Two tables may define the same course; the first file read names it.
void removeRepeatedCourses(std::vector<CourseEntry>& courses) {
    std::unordered_set<std::string> seen;
    // insert reports false for hashes already in the set, so of courses A, B, A the third is
    // dropped.
    std::erase_if(courses, [&](const CourseEntry& course) { return !seen.insert(course.hashes).second; });
}

void saveCourses(std::vector<CourseEntry>& courses) {
    // A search without courses writes nothing, so an existing cache stays.
    if (courses.empty()) return;
    removeRepeatedCourses(courses);
    logLine(LogTag::Info, "Saving ", courses.size(), " course items to binary cache...");
    writeCourseCache(courses);
    showWarnings(kCourseCacheWarningsHeading);
}

// The folder the edit names where it is one, else the user's home folder: near a player either
// way, where the program's own working folder seldom is.
std::filesystem::path pickerStart(const std::string& editText) {
    const std::filesystem::path typed = os::pathFromUtf8(trimUnicodeSpace(editText));
    std::error_code error;
    // With the error_code overload a folder that cannot be examined counts as none and the home
    // folder is used, where the other overload would throw.
    if (!typed.empty() && std::filesystem::is_directory(typed, error)) return typed;
    const std::optional<std::filesystem::path> home = os::homeFolder();
    return home ? *home : std::filesystem::current_path(error);
}

void showFoundTables(TableSearchPage& page, const TableSearchResult& result) {
    page.setTableListRedraw(false);
    for (const DifficultyTable& table : result.found) page.addTableLine(table.name);
    page.setTableListRedraw(true);
    // Without a status in the result, the text searchTables set before the search stays.
    if (result.status) page.setStatusText(*result.status);
}

}  // namespace

void browseTables(TableSearchPage& page, const PlayerBackend& backend, std::vector<DifficultyTable>& found) {
    if (const auto folder = platform().pickFolder("フォルダを選択してください", pickerStart(page.folderEditText()))) {
        page.setPlayerFolder(os::utf8FromPath(*folder));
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
    // Swapping with an empty vector gives back the old list's memory too, which clear() would
    // keep.
    std::vector<DifficultyTable>().swap(found);
    logLine(LogTag::Info, "player_path: ", playerFolder);
    page.setStatusText("難易度表を検索しています…");
    TableSearchResult result = backend.searchTables(playerFolder, button);
    // Reads result.found, so it has to run before the move below.
    showFoundTables(page, result);
    found = std::move(result.found);
    // Comes before saveCourses, which shows warnings under a heading of its own.
    if (result.showWarnings) showWarnings(kTableSearchWarningsHeading);
    saveCourses(result.courses);
}
