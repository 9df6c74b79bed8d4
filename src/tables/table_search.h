#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/fetch_status.h"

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

// Button "参照": lets the user pick the player folder, then searches the stored folder. A
// cancelled picker keeps the stored folder.
void browseTables(TableSearchPage& page);
// Button "再読込": takes the folder edit's trimmed text as the player folder when it is not
// empty, then searches the stored folder.
void reloadTables(TableSearchPage& page);

// Rebuilds the process's found tables and the page's list from the player folder: beatoraja's
// ".bmt" files (whose courses then replace the course cache) or BMZ's library.db. Problems are
// logged, shown on the status line and shown as warnings at the end.
void searchTables(TableSearchPage& page, const std::string& playerFolder, SearchButton button);

// The BMZ branch of the search: lists the tables of the library.db beside the profile folder.
void listBmzTables(TableSearchPage& page, const std::string& playerFolder);

struct BmzTableName {
    std::string name;  // the table's name, or its URL when it has none
    std::string url;
};

// Appends BMZ's difficulty tables with a source URL, in id order. On a failure the names read
// so far stay in `tables`.
FetchStatus readBmzTableList(const std::filesystem::path& libraryDb, std::vector<BmzTableName>& tables);
