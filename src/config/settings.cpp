/*
 * Reads and writes a player's settings.cfg and the shared common.cfg. Loading starts from a record
 * of defaults and overwrites it field by field in file order: player folder, table lines, period
 * mode, flags, dates, more flags, output name and one last flag. serializeSettings writes that
 * same order, and the two flag-group functions are shared by both directions, so reader and writer
 * must change together. saveSettings checks a dialog's form, copies it into the current settings
 * and writes both files. Dates that the calendar cannot take travel as failures with their own
 * error category, which callers can tell from a file that did not open.
 */
#include "config/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <limits>
#include <sstream>

#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "base/warnings.h"
#include "config/output_name.h"
#include "os/local_calendar.h"
#include "os/utf8_path.h"

namespace {

// Far above any settings file the dialog writes (a few hundred tables of long paths), so that
// whatever stands in its place cannot exhaust the run.
constexpr std::size_t kLargestSettingsFile = 16 << 20;

constexpr const char* kCrLf = "\r\n";

// getline cuts at "\n" only, so lines that end in CR LF still carry the "\r".
void removeTrailingCr(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Text from the ANSI-code-page side of settings.cfg. A line that is not CP932 was most likely
// written as UTF-8 by hand; keep it readable rather than dropping it.
std::string fromAnsi(const std::string& bytes) {
    if (auto decoded = cp932ToUtf8(bytes)) return *decoded;
    return utf8Lossy(bytes);
}

// CP932 for the ANSI-code-page side of settings.cfg; a character CP932 cannot hold becomes
// `replacement`, as the Windows conversion does.
std::string toAnsi(const std::string& utf8, char replacement) {
    // The whole text is tried first; only when that fails is it converted one code point at a
    // time, so that a single bad character costs one replacement: "a😀b" with '?' becomes "a?b".
    if (auto encoded = utf8ToCp932(utf8)) return *encoded;
    std::string result;
    const std::string text = utf8Lossy(utf8);
    for (std::size_t i = 0; i < text.size();) {
        // The text was made valid above, so every sequence has a length.
        const std::size_t length =
            std::max<std::size_t>(validSequenceLength(std::string_view(text).substr(i)), 1);
        const auto encoded = utf8ToCp932(std::string_view(text).substr(i, length));
        result += encoded ? *encoded : std::string(1, replacement);
        i += length;
    }
    return result;
}

// The problem becomes the failure's status, by which isSettingsDateFailure knows it again; `shown`
// is the date as the file or the clock gave it.
Failure settingsDateFailure(SettingsDateProblem problem, const std::string& shown) {
    const char* what = problem == SettingsDateProblem::invalidDate ? "設定ファイル(settings.cfg)の日付が不正です: "
                                                                   : "設定ファイル(settings.cfg)の日付を扱えません: ";
    return Failure{problem, what + shown};
}

// Seconds of a local time of day on a calendar day, after the range checks settings.cfg dates
// get; the calendar normalizes a day past the month's end (2024-02-30 is 1 March).
Expected<std::int64_t> localDayTime(int year, int month, int day, int hour, int minute, int second,
                                    const std::string& shown) {
    // The day is only held against 31, whatever the month; the calendar sorts out the rest.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) {
        return settingsDateFailure(SettingsDateProblem::invalidDate, shown);
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::optional<std::int64_t> time = os::timeOfLocalCalendar(parts);
    if (!time) {
        return settingsDateFailure(SettingsDateProblem::unrepresentableDate, shown);
    }
    return *time;
}

Expected<std::tm> localCalendar(std::int64_t time) {
    const std::optional<std::tm> local = os::localCalendar(time);
    if (!local) return settingsDateFailure(SettingsDateProblem::unrepresentableDate, std::to_string(time));
    return *local;
}

// The three numbers of a "%d-%d-%d" date item; fewer than three found means "no date".
std::optional<std::array<int, 3>> parseDateItem(const std::string& item) {
    // "2024-05-17" gives 2024, 5 and 17. "2024-05" runs out before the second dash and is no date.
    // Whatever follows the third number is ignored.
    std::array<int, 3> numbers{};
    const char* position = item.data();
    const char* end = item.data() + item.size();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (position == end || *position != '-') return std::nullopt;
            ++position;
        }
        const auto [next, error] = std::from_chars(position, end, numbers[i]);
        if (error != std::errc()) return std::nullopt;
        position = next;
    }
    return numbers;
}

// A missing item, or one without three numbers, keeps the field's default and counts as success.
// Only three numbers that make no usable date fail: "none" is passed over, "2024-13-01" is an
// invalidDate.
Expected<void> readDate(std::istream& values, std::int64_t& field) {
    std::string item;
    if (!(values >> item)) return {};
    const auto date = parseDateItem(item);
    if (!date) return {};
    Expected<std::int64_t> time = localDayTime((*date)[0], (*date)[1], (*date)[2], 0, 0, 0, item);
    if (!time) return time.failure();
    field = *time;
    return {};
}

// The same local calendar day as `time`, at the given time of day.
Expected<std::int64_t> sameDayAt(std::int64_t time, int hour, int minute, int second) {
    // Goes through the local calendar fields instead of subtracting seconds, so days that are not
    // 24 hours long come out right. localDayTime's limits hold here too: west of Greenwich, time 0
    // is still a day in 1969 and is refused.
    const Expected<std::tm> day = localCalendar(time);
    if (!day) return day.failure();
    return localDayTime(day->tm_year + 1900, day->tm_mon + 1, day->tm_mday, hour, minute, second,
                        std::to_string(time));
}

// Derives the range from startDate and endDate, which must be set before. The end is the last
// second of its day, so the last day counts in full.
Expected<void> computeRange(Settings& record) {
    const Expected<std::int64_t> start = sameDayAt(record.startDate, 0, 0, 0);
    if (!start) return start.failure();
    record.rangeStart = *start;
    const Expected<std::int64_t> end = sameDayAt(record.endDate, 23, 59, 59);
    if (!end) return end.failure();
    record.rangeEnd = *end;
    return {};
}

// Any number but 0 means true. When no number can be read the flag keeps its value, and the stream
// stays failed, so reads after it fail too until it is cleared.
bool readFlag(std::istream& values, bool& flag) {
    int value = 0;
    if (!(values >> value)) return false;
    flag = value != 0;
    return true;
}

// The flags in the order settings.cfg stores them; works on a const record too.
template <class Record>
auto firstFlagGroup(Record& record) {
    auto& r = record.report;
    // This order is the file format: a flag moved or inserted here shifts what existing
    // settings.cfg files mean for everything after it. The pointers are to const when the record
    // is.
    return std::array{&record.openOutput, &r.lampMax,        &r.lampPerfect, &r.lampFullCombo,
                      &r.lampExHard,      &r.lampHard,       &r.lampNormal,  &r.lampEasy,
                      &r.lampAssistEasy,  &r.lampFailed,     &r.bpSection,   &r.scoreSection,
                      &r.mergeFcAndAbove, &r.showTotalNotes, &r.showPlayTime};
}

template <class Record>
auto secondFlagGroup(Record& record) {
    auto& r = record.report;
    return std::array{&r.rankMaxMinus,       &r.rankAaa,   &r.rankAa,        &r.rankA,
                      &r.showLampTransition, &r.showMinBp, &r.showBestScore, &r.diffTimeline,
                      &record.autoClose};
}

void applyAutoCloseOverride(Settings& record, int autoCloseOverride) {
    // A negative override means there is none, and the value from settings.cfg stands.
    if (autoCloseOverride >= 0) record.autoClose = autoCloseOverride != 0;
}

// The table lines at the top of settings.cfg; returns the line that ended the list.
std::string readTableLines(std::istream& in, const SettingsPlayer& player, Settings& record) {
    // Counts excluded tables as well, so the warning below can tell a list whose files are all
    // missing from a list that was empty to begin with.
    std::size_t counted = 0;
    std::string line;
    std::string listEnd;
    while (std::getline(in, line)) {
        removeTrailingCr(line);
        // A table line is known by its tab. The first line without one ends the list and is handed
        // back, since it already holds the first of the values.
        const std::size_t tab = line.find('\t');
        if (line.empty() || tab == std::string::npos) {
            listEnd = line;
            break;
        }
        ++counted;
        // Paths stay byte for byte: on this system a file name need not be valid UTF-8.
        DifficultyTable table{fromAnsi(line.substr(0, tab)), line.substr(tab + 1)};
        if (player.usableTables({table}).empty()) {
            logLine(LogTag::Info, "Table file not found, excluded: ", line.substr(tab + 1));
            continue;
        }
        record.tables.push_back(table);
    }
    if (counted > 0 && record.tables.empty()) {
        addWarning(
            "設定されていた難易度表ファイルがすべて見つかりませんでした。難易度表なしで処理します。\n"
            "  表の設定を確認してください(lampwrightの「表示する難易度表」一覧)。");
    }
    return listEnd;
}

// The values after the table list; a bad date stops the reading there.
Expected<void> readValues(std::istream& values, Settings& live) {
    int mode = 0;
    // With no number here, everything from the mode on keeps its default.
    if (!(values >> mode)) return {};
    live.referenceMode = static_cast<ReferenceMode>(mode);
    // A file that ends early leaves the remaining flags, and all that follows them, at their
    // defaults without being an error.
    for (bool* flag : firstFlagGroup(live)) {
        if (!readFlag(values, *flag)) return {};
    }
    for (std::int64_t* date : {&live.startDate, &live.endDate}) {
        if (Expected<void> read = readDate(values, *date); !read) return read;
    }
    // The results are ignored, unlike in the first group: a flag missing here must not keep the
    // output name from being read.
    for (bool* flag : secondFlagGroup(live)) readFlag(values, *flag);
    // A failed flag leaves the stream failed, and neither ignore nor getline would do anything
    // until that is cleared.
    values.clear();
    // The last flag read leaves its line end behind. In "1\r\nlatest\r\n" the stream stands before
    // the first "\r\n"; without this skip, getline would take that empty rest for the name.
    values.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::string name;
    if (std::getline(values, name)) {
        removeTrailingCr(name);
        live.outputName = fromAnsi(name);
    }
    // Comes after the name, at the end of the file; a file without it keeps the default.
    readFlag(values, live.report.historyTimeline);
    return {};
}

// Writes the form parseDateItem reads. The time of day is dropped: a date saved at 15:30 loads as
// 00:00 of the same local day.
Expected<std::string> localDateText(std::int64_t time) {
    const Expected<std::tm> day = localCalendar(time);
    if (!day) return day.failure();
    std::array<char, 32> buffer{};
    std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d", &*day);
    return std::string(buffer.data());
}

// Only tells the user and returns nothing, so a failed write does not stop the save. A committed
// file is passed over in silence.
void reportSettingsWriteFailure(AtomicFile::Result result, const TellUser& tell) {
    if (result == AtomicFile::Result::OpenFailed) {
        logLine(LogTag::Error, "Failed to open settings.cfg for writing.");
        tell(warningBox("設定ファイル(settings.cfg)"
                        "を書き込めませんでした。\nアプリケーションのあるフォルダの書き込み権限を確認"
                        "してください。\n(今回の処理は続行します)"));
    } else if (result != AtomicFile::Result::Committed) {
        logLine(LogTag::Error, "Failed to write settings.cfg.");
        tell(warningBox("設定ファイル(settings.cfg)の書き込み中にエラーが発生しました。"));
    }
}

}  // namespace

const std::error_category& settingsDateCategory() {
    class Category : public std::error_category {
    public:
        const char* name() const noexcept override { return "settings date"; }
        std::string message(int problem) const override {
            return static_cast<SettingsDateProblem>(problem) == SettingsDateProblem::invalidDate
                       ? "invalid date in settings.cfg"
                       : "date in settings.cfg out of the calendar's range";
        }
    };
    // Error categories are compared by address, so there must be just this one object.
    static const Category category;
    return category;
}

std::error_code make_error_code(SettingsDateProblem problem) {
    return {static_cast<int>(problem), settingsDateCategory()};
}

bool isSettingsDateFailure(const Failure& failure) {
    return failure.status.category() == settingsDateCategory();
}

Settings defaultSettings() {
    Settings record;
    // The clock is read once, so both dates are the same moment.
    record.startDate = static_cast<std::int64_t>(std::time(nullptr));
    record.endDate = record.startDate;
    return record;
}

// Returns nullopt when the file cannot be read, so the caller can tell that from a file without
// known keys. Lines without "=" and unknown keys are skipped, and of a repeated key the last one
// counts.
std::optional<CommonConfig> readCommonConfig() {
    const WholeFile file = readWholeFile("common.cfg", kLargestSettingsFile);
    if (file.outcome == WholeFile::Refused) logLine(LogTag::Error, "common.cfg: ", file.reason);
    if (file.outcome != WholeFile::Read) return std::nullopt;
    std::istringstream in(file.bytes);
    CommonConfig common;
    std::string line;
    while (std::getline(in, line)) {
        removeTrailingCr(line);
        // Cut at the first "=", so a value may hold more of them.
        const std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "backend") {
            common.backend = value;
        } else if (key == "autoclose") {
            // Anything but exactly "1" switches it off; without the line the override keeps its
            // initial value.
            common.autoCloseOverride = value == "1" ? 1 : 0;
        }
    }
    return common;
}

// Replaces the whole file, so any other line that stood in common.cfg is gone afterwards. A
// negative override leaves the autoclose line out.
bool writeCommonConfig(const std::string& backend, int autoCloseOverride) {
    std::string text = "backend=" + backend + kCrLf;
    if (autoCloseOverride >= 0) text += "autoclose=" + std::to_string(autoCloseOverride) + kCrLf;
    const AtomicFile::Result result = writeFileAtomically("common.cfg", text);
    if (result == AtomicFile::Result::OpenFailed) {
        logLine(LogTag::Error, "Failed to open common.cfg for writing.");
        return false;
    }
    return result == AtomicFile::Result::Committed;
}

// Also creates the file's folder, even when the caller only means to read. A failure to do so is
// just logged and the path returned all the same, which leaves it to the open that follows to
// fail. Without a folder the path is relative to the working folder.
std::filesystem::path dataFilePath(const DataFile& file) {
    if (file.folder.empty()) return os::pathFromUtf8(file.name);
    const std::filesystem::path folder = os::pathFromUtf8(file.folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) logLine(LogTag::Error, "Failed to create data folder: ", file.folder, " (", error.message(), ")");
    return folder / os::pathFromUtf8(file.name);
}

Settings settingsWithoutFile(const SettingsPlayer& player, int autoCloseOverride) {
    Settings record = defaultSettings();
    record.outputName = player.defaultOutputName;
    applyAutoCloseOverride(record, autoCloseOverride);
    return record;
}

namespace {

// Reads `player`'s settings.cfg into `record`, the defaults, field by field, so that a reading
// stopped by an error leaves what it had read. Fails with the system's reason for a failed open,
// with invalid_argument for what is not a regular file, or with the first date that could not be
// taken.
Expected<void> readSettingsFile(const SettingsPlayer& player, int autoCloseOverride, Settings& record) {
    const std::filesystem::path path = dataFilePath({player.dataFolder, "settings.cfg"});
    logLine(LogTag::Info, "Trying to open cfg file: ", os::utf8FromPath(path));
    // Set before the file is opened, so the player's default name is there even when nothing can
    // be read.
    record.outputName = player.defaultOutputName;

    const WholeFile file = readWholeFile(path, kLargestSettingsFile);
    if (file.outcome != WholeFile::Read) {
        logLine(LogTag::Error, "Failed to open cfg file.");
        if (file.outcome == WholeFile::Refused) logLine(LogTag::Error, "settings.cfg: ", file.reason);
        // The override lives outside settings.cfg, so it holds for the defaults as well.
        applyAutoCloseOverride(record, autoCloseOverride);
        return Failure{file.outcome == WholeFile::NotOpened ? file.openError
                                                             : std::make_error_code(std::errc::invalid_argument),
                       "settings.cfg could not be opened"};
    }
    std::istringstream in(file.bytes);
    logLine(LogTag::Info, "Trying to read settings");

    std::string line;
    if (std::getline(in, line)) {
        removeTrailingCr(line);
        // Kept byte for byte, like the table paths, and not decoded from CP932 as table names and
        // the output name are.
        record.playerFolder = line;
    }
    const std::string listEnd = readTableLines(in, player, record);
    std::stringstream values;
    // readTableLines has already taken the line that ended the list out of `in`, so it is put back
    // in front of the rest. If that line was "2", `values` begins with "2\n" and the mode is read
    // from it.
    values << listEnd << '\n' << in.rdbuf();
    if (Expected<void> read = readValues(values, record); !read) return read;
    if (record.referenceMode == ReferenceMode::Range) {
        // The file holds days only; the seconds at both ends of the range are worked out on each
        // load.
        if (Expected<void> range = computeRange(record); !range) return range;
    }
    applyAutoCloseOverride(record, autoCloseOverride);
    logLine(LogTag::Info, "Done");
    return {};
}

}  // namespace

// All or nothing: after a failure the partly read record is dropped. reloadSettings is the one
// that keeps it.
Expected<Settings> loadSettings(const SettingsPlayer& player, int autoCloseOverride) {
    Settings record = defaultSettings();
    if (Expected<void> read = readSettingsFile(player, autoCloseOverride, record); !read) return read.failure();
    return record;
}

SwitchedSettings reloadSettings(const SettingsPlayer& player, int autoCloseOverride) {
    SwitchedSettings switched{defaultSettings(), std::nullopt};
    try {
        // Reads straight into the result, so what came before a bad date is kept.
        const Expected<void> read = readSettingsFile(player, autoCloseOverride, switched.settings);
        // Only a bad date is passed on for the user. A file that did not open has been logged by
        // readSettingsFile and shows here as plain defaults.
        if (!read && isSettingsDateFailure(read.failure())) switched.dateError = read.failure().detail;
    } catch (const std::exception& error) {
        logLine(LogTag::Error, "Failed to read settings: ", error.what());
        addWarning(std::string("設定ファイル(settings.cfg)"
                               "の読み込み中にエラーが発生しました。設定は初期値になります。\n  ") +
                   error.what());
    }
    return switched;
}

Expected<std::string> serializeSettings(const Settings& record) {
    // Both dates are converted before any text is put together, so a date that cannot be shown
    // fails the call without a partial result.
    const Expected<std::string> startDate = localDateText(record.startDate);
    if (!startDate) return startDate.failure();
    const Expected<std::string> endDate = localDateText(record.endDate);
    if (!endDate) return endDate.failure();
    std::string text;
    const auto item = [&](const std::string& value) { text.append(value).append(kCrLf); };
    const auto flag = [&](bool value) { item(value ? "1" : "0"); };
    item(record.playerFolder);
    // The tab marks the line as a table for readTableLines. Only the name is converted; the path
    // goes out with the bytes it came in with.
    for (const DifficultyTable& table : record.tables) item(toAnsi(table.name, '?') + "\t" + table.path);
    item(std::to_string(static_cast<std::int32_t>(record.referenceMode)));
    for (const bool* value : firstFlagGroup(record)) flag(*value);
    // The dates stand between the two flag groups, where readValues expects them.
    item(*startDate);
    item(*endDate);
    for (const bool* value : secondFlagGroup(record)) flag(*value);
    // "_" instead of "?", since "?" may not stand in a file name and sanitizeOutputName would
    // replace it anyway.
    item(toAnsi(record.outputName, '_'));
    flag(record.report.historyTimeline);
    return text;
}

bool workingFolderIsPlayerFolder(const std::string& playerFolder) {
    if (playerFolder.empty()) return false;
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a link or a relative path to the
    // same folder is recognized. An error, such as a folder that does not exist, counts as no.
    return std::filesystem::equivalent(std::filesystem::current_path(error), os::pathFromUtf8(playerFolder), error) && !error;
}

// Compares whole days, as the range will: a start at 15:00 and an end at 09:00 of the same day do
// not run backwards.
Expected<bool> rangeRunsBackwards(std::int64_t start, std::int64_t end) {
    const Expected<std::int64_t> endDay = sameDayAt(end, 0, 0, 0);
    if (!endDay) return endDay.failure();
    const Expected<std::int64_t> startDay = sameDayAt(start, 0, 0, 0);
    if (!startDay) return startDay.failure();
    return *endDay < *startDay;
}

// Returns true once the settings are taken over, even if a file could not be written; false when
// the form is refused; and a failure when a date cannot be converted or the folder's existence
// cannot be determined.
Expected<bool> saveSettings(const SettingsForm& form, const std::vector<DifficultyTable>& chosen, Settings& current,
                            const SettingsPlayer& player, const TellUser& tell,
                            std::optional<std::string>* sanitizedName) {
    logLine(LogTag::Info, "Start saving settings");
    // Checked before anything is taken over, so that a refused save leaves the settings as they were.
    if (form.checkedReference.value_or(current.referenceMode) == ReferenceMode::Range && form.startDate &&
        form.endDate) {
        const Expected<bool> backwards = rangeRunsBackwards(*form.startDate, *form.endDate);
        if (!backwards) return backwards.failure();
        if (*backwards) {
            logLine(LogTag::Error, "The range ends before it starts");
            tell(errorBox(kReversedRangeMessage));
            return false;
        }
    }
    // From here on the form goes straight into `current`. The tables are filled in again only
    // after the last check has passed.
    current.tables.clear();
    current.openOutput = form.openOutput;
    // Both dates or neither, so a new start never stands beside an old end.
    if (form.startDate && form.endDate) {
        current.startDate = *form.startDate;
        current.endDate = *form.endDate;
    }
    current.report = form.report;
    current.autoClose = form.autoClose;
    if (!form.playerFolder) {
        logLine(LogTag::Error, "Editbox IDC_EDIT1 Not Found in Tab1.");
        return false;
    }
    current.playerFolder = *form.playerFolder;
    current.outputName = form.outputName;
    // Cleaning is the first operand, so it runs whether or not the caller wants the name back;
    // `sanitizedName` is written only when the text changed.
    if (sanitizeOutputName(current.outputName, player.defaultOutputName, tell) && sanitizedName != nullptr) {
        *sanitizedName = current.outputName;
    }
    if (current.playerFolder.empty()) {
        tell(errorBox(player.folderInvalidMessage));
        return false;
    }
    const Expected<bool> folderFound = testedExistence(os::pathFromUtf8(current.playerFolder));
    // Not being able to tell whether the folder exists is passed up as a failure, apart from the
    // plain "not there" below.
    if (!folderFound) return folderFound.failure();
    if (!*folderFound) {
        tell(errorBox(player.folderInvalidMessage));
        return false;
    }
    // Tested after the folder is known to exist, because the comparison answers false for a
    // missing one.
    if (workingFolderIsPlayerFolder(current.playerFolder)) {
        logLine(LogTag::Error, "The working folder is the player folder");
        tell(errorBox(kWorkingFolderIsPlayerFolderMessage));
        return false;
    }
    if (form.checkedReference) current.referenceMode = *form.checkedReference;
    // Looks at the mode now in force, so a range kept from before is checked even when the form
    // gave no choice.
    if (current.referenceMode == ReferenceMode::Range) {
        if (!form.startDate || !form.endDate) {
            MessageBoxRequest box;
            box.text = "日付選択コントロールの取得に失敗しました。";
            tell(box);
            return false;
        }
        // Works from the dates taken over above, so it must come after them and before the
        // settings are written.
        if (Expected<void> range = computeRange(current); !range) return range.failure();
    }
    current.tables = chosen;

    // The complete text is made first, so a date that fails here leaves the file on disk
    // untouched.
    const Expected<std::string> text = serializeSettings(current);
    if (!text) return text.failure();
    // A failed write is reported to the user, and the save goes on to common.cfg.
    reportSettingsWriteFailure(writeFileAtomically(dataFilePath({player.dataFolder, "settings.cfg"}), *text), tell);

    // Passes 0 or 1, never a negative value, so a save always writes the autoclose line.
    if (!writeCommonConfig(player.configName, current.autoClose ? 1 : 0)) {
        tell(warningBox("共通設定(common.cfg)"
                        "を書き込めませんでした。\n「出力後に自動で終了する」の設定は次回起動時に反映されません。"
                        "\n(今回の処理は続行します)"));
    }
    logLine(LogTag::Info, "Settings saved");
    return true;
}
