#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tables/course_cache.h"
#include "tables/difficulty_table.h"

// What the table search needs of the page that starts it and shows its result: the player
// folder the page stores, its folder edit, its status line and its list of found tables. The
// dialog implements it on the real page, tests with a fake. Texts are UTF-8.
class TableSearchPage {
public:
    virtual ~TableSearchPage() = default;

    // The player (BMZ: profile) folder the page stores, and replacing it.
    virtual std::string playerFolder() const = 0;
    virtual void setPlayerFolder(const std::string& folder) = 0;
    // What the folder edit shows at this moment, as typed.
    virtual std::string folderEditText() const = 0;
    // Shows the page's stored values in its controls again.
    virtual void refreshControls() = 0;

    virtual void setStatusText(const std::string& text) = 0;
    virtual void clearTableList() = 0;
    virtual void addTableLine(const std::string& name) = 0;
    // Off while lines are added; turning it back on repaints the list.
    virtual void setTableListRedraw(bool enabled) = 0;
};

// Which button started a search; the browse button logs the path of every table file that fails.
enum class SearchButton { Browse, Reload };

// The status line's texts when a search ends.
inline constexpr const char* kSearchDone = "難易度表の検索が完了しました";
inline constexpr const char* kNoTablesFound = "難易度表が見つかりませんでした";

// What a player's table search found and how it ended, for the operation to put on the page.
struct TableSearchResult {
    std::vector<DifficultyTable> found;
    std::optional<std::string> status;  // the status line it ends with; none leaves the line as it is
    bool showWarnings = false;          // the problems it met are shown as soon as it ends
    std::vector<CourseEntry> courses;   // the courses its table files define, for the course cache
};

// A found table as the list shows it. Names read from a database are not checked by SQLite, so
// they are made valid UTF-8 for display; the path is kept byte for byte, since it has to name the
// same file (or match the same library.db row) later.
DifficultyTable foundTable(const std::string& name, const std::string& path);
