#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <type_traits>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/platform.h"
#include "model/period.h"
#include "tables/difficulty_table.h"


// The report choices of the options page.
struct ReportOptions {
    bool lampMax = true;
    bool lampPerfect = true;
    bool lampFullCombo = true;
    bool lampExHard = true;
    bool lampHard = true;
    bool lampNormal = true;
    bool lampEasy = true;
    bool lampAssistEasy = false;
    bool lampFailed = false;
    bool bpSection = true;
    bool scoreSection = true;
    bool mergeFcAndAbove = false;
    bool showTotalNotes = true;
    bool showPlayTime = true;
    bool rankMaxMinus = false;
    bool rankAaa = true;
    bool rankAa = false;
    bool rankA = false;
    bool showLampTransition = true;
    bool showBestScore = false;
    bool showMinBp = false;
    bool diffTimeline = true;
    bool historyTimeline = true;

    bool operator==(const ReportOptions&) const = default;
};

struct Settings {
    std::string playerFolder;  // beatoraja player folder, or BMZ data/profiles/<name>
    std::vector<DifficultyTable> tables;
    ReferenceMode referenceMode = ReferenceMode::Midnight;
    bool openOutput = true;
    ReportOptions report;
    std::int64_t rangeStart = 0;  // startDate's day at 00:00:00 local time
    std::int64_t rangeEnd = 0;    // endDate's day at 23:59:59 local time
    std::int64_t startDate = 0;   // seconds since the epoch
    std::int64_t endDate = 0;
    std::string outputName = "latest";  // template; placeholders allowed, ".html" appended by writers
    bool autoClose = false;
};

// Why a settings.cfg date cannot be taken: the year, month or day is out of range, or the day
// cannot be represented as local time. The statuses of settings failures in this category carry
// the message for the user as their detail.
enum class SettingsDateProblem { invalidDate = 1, unrepresentableDate };
const std::error_category& settingsDateCategory();
std::error_code make_error_code(SettingsDateProblem problem);
template <>
struct std::is_error_code_enum<SettingsDateProblem> : std::true_type {};

// Whether `failure` is a date of settings.cfg that could not be taken.
bool isSettingsDateFailure(const Failure& failure);

// What the dialog's controls hold when the user saves; absent members are missing controls.
struct SettingsForm {
    bool openOutput = true;
    std::optional<std::int64_t> startDate;  // both present or both absent
    std::optional<std::int64_t> endDate;
    ReportOptions report;
    bool autoClose = false;
    std::optional<std::string> playerFolder;
    std::string outputName;
    std::optional<ReferenceMode> checkedReference;  // none when no radio is checked
};

// A file of the program's own in a player's data folder, a subfolder of the working folder.
struct DataFile {
    std::string folder;  // "" for the working folder itself
    std::string name;
};

// What the settings files take from the chosen player.
struct SettingsPlayer {
    std::string dataFolder;         // where its settings.cfg lies
    std::string configName;         // its "backend=" value in common.cfg
    std::string defaultOutputName;  // the page name an empty template falls back to
    std::string folderInvalidMessage;
    // The chosen tables it can still read.
    std::function<std::vector<DifficultyTable>(std::vector<DifficultyTable>)> usableTables;
};

// common.cfg: the player to read and the "autoclose" override, each as the file has it.
struct CommonConfig {
    std::optional<std::string> backend;  // the last "backend=" value
    int autoCloseOverride = -1;          // -1 when absent
};

Settings defaultSettings();

// Refuses a working folder that is the player's folder itself: the program's own files there
// (its snapshot "score.db" above all) would be the player's.
inline constexpr const char* kWorkingFolderIsPlayerFolderMessage =
    "作業フォルダがプレイヤーフォルダと同じです。\n"
    "Lampwright は作業フォルダに自分のファイル(score.db など)を書くため、このままではプレイヤーの "
    "score.db などを上書きしてしまいます。\n"
    "Lampwright は別のフォルダ(例: ~/lampwright)で起動してください。";
// Whether the working folder is `playerFolder` itself (however either is spelled).
bool workingFolderIsPlayerFolder(const std::string& playerFolder);

// Refuses a range whose last day comes before its first: such a range reports nothing and would
// overwrite the page with an empty record.
inline constexpr const char* kReversedRangeMessage = "終了日が開始日より前です。";
// Whether the local day of `end` comes before the local day of `start` (seconds since the
// epoch); a date failure for a time the C library cannot convert.
Expected<bool> rangeRunsBackwards(std::int64_t start, std::int64_t end);
// The working folder's common.cfg; nullopt when it cannot be opened.
std::optional<CommonConfig> readCommonConfig();
// Replaces common.cfg; false when it could not be written.
bool writeCommonConfig(const std::string& backend, int autoCloseOverride);
// Where `file` lies; its data folder is made first when it has one.
std::filesystem::path dataFilePath(const DataFile& file);
// `player`'s settings.cfg as read, its chosen tables those the player can still read, with
// common.cfg's "autoclose" override (-1 when absent) applied. The failure's status is the errno
// of the failed open, or a date failure for a bad date.
Expected<Settings> loadSettings(const SettingsPlayer& player, int autoCloseOverride);
// What a missing settings.cfg leaves: the defaults, `player`'s page name and the override applied.
Settings settingsWithoutFile(const SettingsPlayer& player, int autoCloseOverride);
// The settings a switch to `player` goes on with: those read, or as far as the reading got before
// a date error stopped it (its text in `dateError`); any other failure of the reading is logged
// and a warning.
struct SwitchedSettings {
    Settings settings;
    std::optional<std::string> dateError;
};
SwitchedSettings reloadSettings(const SettingsPlayer& player, int autoCloseOverride);
// settings.cfg's text for `record`; a date failure when a date has no local calendar day.
Expected<std::string> serializeSettings(const Settings& record);
// Takes `form` and the `chosen` tables over into `current` and writes settings.cfg and common.cfg
// (with the "autoclose" the form sets). True when saved, false when refused; a refused or failed
// save leaves `current` with what it had taken over before the step that stopped it, as the
// dialog's later steps use it. It fails with a date failure for a date the calendar cannot hold,
// or with the system's reason when the folder's existence cannot be tested (the detail then says
// so for the user). `sanitizedName` receives the output name when sanitizing changed it, for the
// dialog to show. Every box the save has for the user goes to `tell`, in order.
Expected<bool> saveSettings(const SettingsForm& form, const std::vector<DifficultyTable>& chosen, Settings& current,
                  const SettingsPlayer& player, const std::function<void(MessageBoxRequest)>& tell,
                  std::optional<std::string>* sanitizedName = nullptr);
