/*
 * Checks the configuration text files in both directions: what is read from settings.cfg and
 * common.cfg, what is written to them, and what a save or a backend switch does with the result.
 * The tests run in a temporary working folder, where the relative file names land, and share the
 * process-wide settings, which the fixture resets around each test. A typical test writes bytes or
 * fills the live settings, calls the load or save function, then compares fields, exact bytes,
 * recorded boxes or log lines. The backend must be set before a load or save, because it decides
 * which file is used and which defaults apply.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include "app/backend_choice.h"
#include "backends/registry.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/recording_platform.h"
#include "support/system_fixtures.h"
#include "support/working_folder.h"

namespace {

// A fresh process state in a fresh working folder for every test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        processSettings() = ProcessSettings{};
        settings() = defaultSettings();
        // Called for its side effect: warnings left by an earlier test are dropped, so a later
        // takeWarnings() returns just what the test itself caused.
        takeWarnings();
    }
    void TearDown() override { processSettings() = ProcessSettings{}; }

    // Declared first, so the working folder exists before the other helpers are built and goes
    // away after them.
    ScopedWorkingFolder folder;
    RecordingPlatform platform;
    CapturedLog log;
};

// Ends each line with CRLF, the last one too, so an argument must not bring its own final line
// end.
std::string cfg(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Fifteen flags, one per line, that follow the reference mode in settings.cfg. The last has no
// line end because cfg() adds it.
const std::string kFlags15 = "1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n1";

// The process's player's settings.cfg as start-up loads it.
Expected<Settings> load() {
    // The override is -1 unless a test sets it, and then the file's own auto-close value stands.
    return loadSettings(currentSettingsPlayer(), processSettings().autoCloseOverride);
}

// The reference radio is left unchecked and the dates carry a time of day, so a test can tell the
// stored moment (9:00) from the range derived from it, which runs to 23:59:59.
SettingsForm formFor(const std::string& playerFolder) {
    SettingsForm form;
    form.playerFolder = playerFolder;
    form.outputName = "latest";
    form.startDate = localTime(2024, 3, 1, 15, 30);
    form.endDate = localTime(2024, 3, 3, 9, 0);
    return form;
}

}  // namespace

TEST_F(SettingsTest, CommonConfigReadsBackendAndAutoClose) {
    struct Case {
        const char* name;
        std::string text;
        Backend backend;
        // -1 means that no autoclose line was read; 0 and 1 are values the file gave.
        int autoClose;
    } cases[] = {
        {"missing file", "", Backend::beatoraja, -1},
        {"upper-case value", "backend=BMZ\r\n", Backend::BMZ, -1},
        {"blanks around equals do not match", "backend = bmz\n", Backend::beatoraja, -1},
        {"last backend wins, LF ends", "backend=bmz\nbackend=beatoraja\nautoclose=1\n", Backend::beatoraja, 1},
        {"autoclose true is off", "autoclose=true\r\nnoise\r\n\r\nother=1\r\n", Backend::beatoraja, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset a backend or override from the previous case could pass for one read
        // from the file.
        processSettings() = ProcessSettings{};
        std::filesystem::remove("common.cfg");
        // An empty text stands for no file at all, not for an empty file.
        if (!c.text.empty()) writeFileBytes("common.cfg", c.text);
        loadCommonConfig();
        EXPECT_EQ(currentBackend(), c.backend);
        EXPECT_EQ(processSettings().autoCloseOverride, c.autoClose);
    }
}

TEST_F(SettingsTest, CommonConfigWritesAutoCloseOnlyWhenKnown) {
    processSettings().backend = Backend::BMZ;
    ASSERT_TRUE(saveCommonConfig());
    // The override is still -1 here, so its line is left out. Once it is 0 the line appears: 0 is
    // a known "off", not an absent value.
    EXPECT_EQ(readFileBytes("common.cfg"), "backend=bmz\r\n");
    processSettings().autoCloseOverride = 0;
    ASSERT_TRUE(saveCommonConfig());
    EXPECT_EQ(readFileBytes("common.cfg"), "backend=bmz\r\nautoclose=0\r\n");
}

TEST_F(SettingsTest, SerializeThenLoadKeepsEveryStoredField) {
    std::filesystem::create_directories("player");
    // Both table files must exist, or the load would drop their entries and the comparison of the
    // tables would fail. The second has a Japanese file name, so the path goes through the
    // encoding conversion as well as the table name.
    writeFileBytes("insane.bmt", "x");
    writeFileBytes("発狂.bmt", "x");
    Settings& live = settings();
    live.playerFolder = (folder.path() / "player").string();
    live.tables = {{"発狂BMS難易度表", (folder.path() / "insane.bmt").string()},
                   {"Satellite", (folder.path() / "発狂.bmt").string()}};
    live.referenceMode = ReferenceMode::Range;
    live.openOutput = false;
    live.report.lampMax = false;
    live.report.rankA = true;
    live.report.showMinBp = true;
    live.report.historyTimeline = false;
    live.autoClose = true;
    // The times of day are there to be lost: the file stores the day alone, so 13:05 is read back
    // as 00:00.
    live.startDate = localTime(2024, 3, 9, 13, 5);
    live.endDate = localTime(2024, 3, 10, 22, 0);
    live.outputName = "記録_{y}{m}{d}";
    // A copy, because live is a reference to the process's settings and the expected values should
    // not follow later changes to them.
    const Settings saved = live;
    writeFileBytes("settings.cfg", serializeSettings(saved).value());

    const Expected<Settings> read = load();
    ASSERT_TRUE(read);
    const Settings& loaded = *read;
    EXPECT_EQ(loaded.playerFolder, saved.playerFolder);
    EXPECT_EQ(loaded.tables, saved.tables);
    EXPECT_EQ(loaded.referenceMode, saved.referenceMode);
    EXPECT_EQ(loaded.openOutput, saved.openOutput);
    EXPECT_EQ(loaded.report, saved.report);
    EXPECT_EQ(loaded.autoClose, saved.autoClose);
    EXPECT_EQ(loaded.outputName, saved.outputName);
    EXPECT_EQ(loaded.startDate, localTime(2024, 3, 9));
    EXPECT_EQ(loaded.endDate, localTime(2024, 3, 10));
    // With the Range mode the bounds cover whole days: from 00:00:00 on the first day to 23:59:59
    // on the last.
    EXPECT_EQ(loaded.rangeStart, localTime(2024, 3, 9));
    EXPECT_EQ(loaded.rangeEnd, localTime(2024, 3, 10, 23, 59, 59));
}

TEST_F(SettingsTest, WritesTheWindowsLayoutWithCp932Names) {
    Settings record = defaultSettings();
    record.playerFolder = "C:/beatoraja/player/player1";
    record.tables = {{"難易度表", "C:/t.bmt"}};
    record.startDate = localTime(2024, 3, 9, 12);
    record.endDate = localTime(2024, 3, 9, 12);
    record.outputName = "表";
    // Each value has its own line, except that a table's name and path share one, split by a tab.
    // The names are converted here because the literals are UTF-8 while the file is CP932, and the
    // 12:00 of the dates leaves no trace.
    const std::string expected = "C:/beatoraja/player/player1\r\n" + utf8ToCp932("難易度表").value() +
                                 "\tC:/t.bmt\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n1\r\n1\r\n0\r\n"
                                 "1\r\n1\r\n2024-03-09\r\n2024-03-09\r\n0\r\n1\r\n0\r\n0\r\n1\r\n0\r\n0\r\n1\r\n0\r\n" +
                                 utf8ToCp932("表").value() + "\r\n1\r\n";
    EXPECT_EQ(serializeSettings(record).value(), expected);
}

TEST_F(SettingsTest, ValuesAreWhitespaceSeparatedAndOptionalTailKeepsDefaults) {
    // No table lines: line 2 is the reference mode; the file ends after the dates.
    writeFileBytes("settings.cfg", "/p\n5 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n2024-02-30\n2024-3-1\n");
    const Expected<Settings> loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->tables.empty());
    EXPECT_EQ(static_cast<int>(loaded->referenceMode), 5);
    EXPECT_EQ(loaded->startDate, localTime(2024, 3, 1));
    EXPECT_EQ(loaded->endDate, localTime(2024, 3, 1));
    EXPECT_EQ(loaded->outputName, "latest");
    // The flags in the file are all 1, so the expected value is a default ReportOptions with three
    // more switched on. Options that would be stored after the dates keep their defaults, since
    // the file ends there.
    EXPECT_EQ(loaded->report, ReportOptions{} = [] {
        ReportOptions options;
        options.lampAssistEasy = options.lampFailed = options.mergeFcAndAbove = true;
        return options;
    }());
}

TEST_F(SettingsTest, BmzDefaultsToItsOwnOutputNameAndKeepsAnyTablePath) {
    processSettings().backend = Backend::BMZ;
    std::filesystem::create_directories("bmz");
    // The long run of blanks counts as one separator, and the blank line after the table is
    // skipped. The file has no dates at all, and the load still succeeds.
    writeFileBytes("bmz/settings.cfg", "/p\nInsane\thttps://example.com/table.html\n\n1 " +
                                           std::string(15 * 2, ' ') + "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
    const Expected<Settings> loaded = load();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->tables.size(), 1u);
    // A web address is no file on disk, yet the entry stays: under BMZ a table is not dropped for
    // a missing file as it is under beatoraja.
    EXPECT_EQ(loaded->tables[0].path, "https://example.com/table.html");
    EXPECT_EQ(loaded->outputName, "latest_bmz");
    EXPECT_EQ(loaded->referenceMode, ReferenceMode::LastLaunch);
}

TEST_F(SettingsTest, MissingTableFilesAreExcludedAndAllMissingWarns) {
    writeFileBytes("settings.cfg", cfg({"/p", "A\t/gone/a.bmt", "B\t/gone/b.bmt", "0", kFlags15, "2024-01-01",
                                        "2024-01-02"}));
    const Expected<Settings> loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->tables.empty());
    EXPECT_TRUE(log.contains("[INFO] Table file not found, excluded: /gone/a.bmt\n"));
    const auto warnings = takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 can match at the very start only, so a result of 0 means "begins
    // with"; the rest of the text is left open.
    EXPECT_EQ(warnings[0].rfind("設定されていた難易度表ファイルがすべて見つかりませんでした。", 0), 0u);
}

TEST_F(SettingsTest, MissingFileReportsItsErrnoAndAppliesAutoCloseOverride) {
    processSettings().autoCloseOverride = 1;
    const Expected<Settings> loaded = load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.failure().status, std::error_code(ENOENT, std::generic_category()));
    // A failed load yields no settings, so the override is applied by the function that supplies
    // them when there is no file.
    EXPECT_TRUE(settingsWithoutFile(currentSettingsPlayer(), 1).autoClose);
    EXPECT_TRUE(log.contains("[ERROR] Failed to open cfg file.\n"));
}

TEST_F(SettingsTest, BadDatesStopTheLoadWithTheirOwnError) {
    struct Case {
        // The rejected dates are the day before 1970, a month 13 and a day 32. 30 February is not
        // among them, as it rolls over. The last case has a good start date, so the end date is
        // checked too.
        const char* start;
        const char* end;
        std::string detail;
    } cases[] = {{"1969-12-31", "2024-01-01", "設定ファイル(settings.cfg)の日付が不正です: 1969-12-31"},
                 {"2024-13-01", "2024-01-01", "設定ファイル(settings.cfg)の日付が不正です: 2024-13-01"},
                 {"2024-01-01", "2024-01-32", "設定ファイル(settings.cfg)の日付が不正です: 2024-01-32"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        writeFileBytes("settings.cfg", cfg({"/p", "0", kFlags15, c.start, c.end}));
        const Expected<Settings> loaded = load();
        ASSERT_FALSE(loaded);
        // The status tells a date problem apart from a file that cannot be opened, and the detail
        // quotes the date as it was written.
        EXPECT_EQ(loaded.failure().status, SettingsDateProblem::invalidDate);
        EXPECT_TRUE(isSettingsDateFailure(loaded.failure()));
        EXPECT_EQ(loaded.failure().detail, c.detail);
    }
}

TEST_F(SettingsTest, ASwitchGoesOnWithWhatWasReadBeforeABadDate) {
    writeFileBytes("settings.cfg", cfg({"/p", "3", kFlags15, "2024-13-01", "2024-01-01"}));
    const SwitchedSettings switched = reloadSettings(currentSettingsPlayer(), 1);
    EXPECT_EQ(switched.dateError, "設定ファイル(settings.cfg)の日付が不正です: 2024-13-01");
    EXPECT_EQ(switched.settings.playerFolder, "/p");
    EXPECT_EQ(static_cast<int>(switched.settings.referenceMode), 3);
    // The override of 1 was passed, but a bad date ends the read before it takes effect, so
    // autoClose stays off. The problem is returned in dateError and is not queued as a warning as
    // well.
    EXPECT_FALSE(switched.settings.autoClose);
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(SettingsTest, DamagedFilesNeverCrashAndLoadWhatTheyCan) {
    // The texts break off early, hold a letter where a number belongs, a number too large for 64
    // bits, bytes that are not valid CP932, an impossible date, and a lone CP932 lead byte as the
    // output name.
    const std::string cases[] = {
        "",
        "/only/a/folder",
        "/p\r\n0\r\n1 1 x 1",
        "/p\r\n99999999999999999999 1 1",
        "/p\r\n\xFF\xFE\t/\r\n0",
        "\xFF\xFF\r\n0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 99999-99-99 2024-1-1",
        "/p\r\n0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2024-01-01 2024-01-01 1 1 1 1 1 1 1 1 1\r\n\x81\r\nzz",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        writeFileBytes("settings.cfg", text);
        // reloadSettings is used because it hands back settings even when the read fails, so there
        // is something to check in each case.
        const SwitchedSettings read = reloadSettings(currentSettingsPlayer(), -1);
        EXPECT_TRUE(isValidUtf8(read.settings.outputName));
        for (const DifficultyTable& table : read.settings.tables) EXPECT_TRUE(isValidUtf8(table.name));
    }
}

TEST_F(SettingsTest, SaveWritesBothFilesAndTheRange) {
    std::filesystem::create_directories("player");
    const std::vector<DifficultyTable> chosen = {{"T", "/t.bmt"}};
    SettingsForm form = formFor((folder.path() / "player").string());
    // The outer blanks are trimmed, and the slash and the colon each become an underscore, which
    // gives "a_b_c". The corrected name comes back through showInDialog into shown.
    form.outputName = "  a/b:c  ";
    form.autoClose = true;
    form.checkedReference = ReferenceMode::Range;
    std::optional<std::string> shown;
    ASSERT_TRUE(saveSettings(form, chosen, settings(), currentSettingsPlayer(), showInDialog, &shown).value());
    EXPECT_EQ(shown, "a_b_c");
    // /t.bmt does not exist and is saved all the same: missing tables are dropped on loading, not
    // on saving.
    EXPECT_EQ(settings().tables, chosen);
    EXPECT_EQ(settings().rangeStart, localTime(2024, 3, 1));
    EXPECT_EQ(settings().rangeEnd, localTime(2024, 3, 3, 23, 59, 59));
    // The stored end date keeps its 9:00; just the derived range is stretched to the end of the
    // day.
    EXPECT_EQ(settings().endDate, localTime(2024, 3, 3, 9, 0));
    EXPECT_EQ(readFileBytes("settings.cfg"), serializeSettings(settings()).value());
    EXPECT_EQ(readFileBytes("common.cfg"), "backend=beatoraja\r\nautoclose=1\r\n");
    // The listing is compared in full, so a temporary file left behind by the write would fail
    // here.
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"common.cfg", "player", "settings.cfg"}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, "ファイル名の自動修正");
}

TEST_F(SettingsTest, SaveRefusesAMissingPlayerFolderWithTheBackendsMessage) {
    processSettings().backend = Backend::BMZ;
    ASSERT_FALSE(saveSettings(formFor("/no/such/folder"), {}, settings(), currentSettingsPlayer(), showInDialog).value());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, "エラー");
    EXPECT_EQ(platform.boxes[0].text.rfind("BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)へのパス", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists("bmz/settings.cfg"));

    SettingsForm noEdit = formFor("");
    // No value at all means that the edit control was not found, which is logged; an empty string
    // would be a control with nothing typed in it.
    noEdit.playerFolder.reset();
    EXPECT_FALSE(saveSettings(noEdit, {}, settings(), currentSettingsPlayer(), showInDialog).value());
    EXPECT_TRUE(log.contains("[ERROR] Editbox IDC_EDIT1 Not Found in Tab1.\n"));
}

TEST_F(SettingsTest, UnwritableFolderWarnsAndKeepsTheSavedFile) {
    if (const auto missing = missingFixture(SystemFixture::RemovedWorkingFolder)) GTEST_SKIP() << *missing;
    std::filesystem::create_directories("player");
    writeFileBytes("settings.cfg", "previous");
    {
        const RemovedWorkingFolder nowhere;
        // The save still returns true, since a failed write is a warning and not a refusal. The
        // player folder is given as an absolute path, so it is found although the working folder
        // is gone.
        ASSERT_TRUE(
            saveSettings(formFor((folder.path() / "player").string()), {}, settings(), currentSettingsPlayer(),
                                 showInDialog)
                .value());
    }
    // Read after the block, once the working folder is back.
    EXPECT_EQ(readFileBytes("settings.cfg"), "previous");
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text.rfind("設定ファイル(settings.cfg)を書き込めませんでした。", 0), 0u);
    EXPECT_EQ(platform.boxes[1].text.rfind("共通設定(common.cfg)を書き込めませんでした。", 0), 0u);
    EXPECT_TRUE(log.contains("[ERROR] Failed to open settings.cfg for writing.\n"));
    EXPECT_TRUE(log.contains("[ERROR] Failed to open common.cfg for writing.\n"));
}

TEST_F(SettingsTest, ReferenceModeWithoutCheckedRadioIsWrittenBackUnchanged) {
    std::filesystem::create_directories("player");
    // No radio is checked in the form, so the save must take the mode from the live settings. It
    // is compared as a number, which shows that 5 passes through unchanged.
    settings().referenceMode = static_cast<ReferenceMode>(5);
    ASSERT_TRUE(saveSettings(formFor((folder.path() / "player").string()), {}, settings(), currentSettingsPlayer(),
                             showInDialog)
                    .value());
    const Expected<Settings> loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<int>(loaded->referenceMode), 5);
}

TEST_F(SettingsTest, BmzDataFilesLiveInTheirOwnFolder) {
    EXPECT_EQ(dataFilePath({"", "settings.cfg"}), "settings.cfg");
    EXPECT_EQ(dataFilePath(snapshotFile(Backend::BMZ)), std::filesystem::path("bmz") / "snapshot.db");
    // Nothing in this test creates the folder, so asking for the path must have done it.
    EXPECT_TRUE(std::filesystem::is_directory("bmz"));
}
