#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "tables/difficulty_table.h"

class SideReportPage;
class TableSearchPage;

// What the dialog needs of the settings, the backends and the operations behind its buttons: its
// one way to them, so that a change of the settings' interface changes only these functions.
// Each operation runs with the backend in use and the settings the dialog saved last.

// The backends the "本体" list offers, in its order, and the index of the one in use.
std::vector<std::string> backendChoices();
int backendInUse();

// The folder edit's caption and the hint it shows while empty, for the backend in use.
struct FolderTexts {
    std::string caption;
    std::string hint;
};
FolderTexts folderTexts();

// The settings of the backend in use as settings.cfg holds them (as loaded, or as the dialog saved
// them last), and the tables they choose, in order.
const Settings& storedSettings();
std::vector<DifficultyTable> storedChosenTables();

// The settings.cfg text `form` and `chosen` would be saved as; shows nothing, saves nothing. A date
// failure when a date has no local calendar day.
Expected<std::string> settingsTextOf(const SettingsForm& form, const std::vector<DifficultyTable>& chosen);
// Takes `form` and `chosen` over, writes settings.cfg and common.cfg and resolves the page's name.
// False when the save was refused (the box has been shown), a failure as saveSettings has them;
// `sanitizedName` receives the output name when cleaning it changed it.
Expected<bool> saveDialogSettings(const SettingsForm& form, const std::vector<DifficultyTable>& chosen,
                                  std::optional<std::string>* sanitizedName);

// Makes the backend at `index` of backendChoices() the one in use (logged; a common.cfg that
// cannot be written is a warning) and loads its settings. The text of the date error that stopped
// the loading part way, if one did.
std::optional<std::string> switchToBackend(int index);

bool folderExists(const std::string& folder);

// "html出力": the update record, then the player snapshot.
void writeReportAndSnapshot();
// "設定を保存": the player snapshot.
void writeSnapshot();
// Where the last update record was written.
std::filesystem::path writtenReportPath();

// The side reports, from the page's folder edit.
void writeCalendar(SideReportPage& page);
void writeRanking(SideReportPage& page, const std::vector<DifficultyTable>& chosen);
void writeClearStatus(SideReportPage& page);

// The table search: "参照" (after the folder picker), "再読込" (the folder as typed), and the
// saved folder's search at start.
void searchPickedFolder(TableSearchPage& page, std::vector<DifficultyTable>& found);
void searchTypedFolder(TableSearchPage& page, std::vector<DifficultyTable>& found);
void searchSavedFolder(TableSearchPage& page, const std::string& folder, std::vector<DifficultyTable>& found);
