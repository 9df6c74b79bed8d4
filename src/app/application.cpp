#include "app/application.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "app/backend_choice.h"
#include "app/command_line.h"
#include "app/crash_handlers.h"
#include "app/own_files.h"
#include "app/usage.h"
#include "backends/registry.h"
#include "base/atomic_file.h"
#include "base/console_platform.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/warnings.h"
#include "config/output_name.h"
#include "config/settings.h"
#include "os/large_page_heap.h"
#include "os/utf8_path.h"
#include "pipeline/report_run.h"
#include "side_reports/side_report_runs.h"

namespace {

constexpr const char* kSettingsReadWarning =
    "設定ファイル(settings.cfg)の読み込み中にエラーが発生しました。設定は初期値で起動します。";

void applyBackendOverride(std::optional<Backend> backendOverride) {
    if (!backendOverride) return;
    processSettings().backend = *backendOverride;
    logLine(LogTag::Info, "Backend: ", backendEntry(*backendOverride).displayName);
}

void startWithDefaultSettings() {
    Settings& current = settings();
    current = defaultSettings();
    current.outputName = currentSettingsPlayer().defaultOutputName;
}

void startAfterUnreadableSettings(const std::string& reason) {
    logLine(LogTag::Error, "Failed to read settings: ", reason);
    showWarning(std::string(kSettingsReadWarning) + "\n\n" + toDisplayText(reason));
    startWithDefaultSettings();
}

// The settings read, what a missing settings.cfg leaves, or the defaults after a box about a date
// that could not be taken.
void loadSettingsForDialog() {
    try {
        const SettingsPlayer player = currentSettingsPlayer();
        const int autoCloseOverride = processSettings().autoCloseOverride;
        Expected<Settings> loaded = loadSettings(player, autoCloseOverride);
        if (loaded) {
            settings() = std::move(loaded).value();
        } else if (isSettingsDateFailure(loaded.failure())) {
            startAfterUnreadableSettings(loaded.failure().detail);
        } else {
            settings() = settingsWithoutFile(player, autoCloseOverride);
        }
    } catch (const std::exception& error) {
        startAfterUnreadableSettings(error.what());
    } catch (...) {
        // Whatever else reading throws, the dialog still opens, with the defaults, so the user can
        // save settings that load.
        logLine(LogTag::Error, "Failed to read settings (unknown)");
        showWarning(kSettingsReadWarning);
        startWithDefaultSettings();
    }
}

void runDialogMode(const std::function<void()>& runDialog) {
    loadSettingsForDialog();
    try {
        runDialog();
    } catch (const std::exception& error) {
        logLine(LogTag::FatalError, "Exception in main dialog: ", error.what());
        showError("予期せぬエラーが発生しました。\n\n" + toDisplayText(error.what()));
    } catch (...) {
        // The dialog's outermost boundary: anything that escapes it ends in a box and a log line,
        // not in std::terminate.
        logLine(LogTag::FatalError, "Unknown exception in main dialog");
        showError("予期せぬエラーが発生しました。");
    }
}

void reportInstantFailure(const std::string& what) {
    logLine(LogTag::FatalError, "An exception occurred in instant mode: ", what);
    showError("処理中にエラーが発生しました。\n\n" + toDisplayText(what));
}

// The pages written, or nullopt when the settings could not be read, name the working folder as
// the player folder or a range that runs backwards (the box has been shown).
std::optional<std::vector<std::filesystem::path>> runInstantReport(const CommandLine& commandLine) {
    const PlayerBackend& backend = playerBackend(currentBackend());
    Expected<Settings> loaded = loadSettings(currentSettingsPlayer(), processSettings().autoCloseOverride);
    if (!loaded && isSettingsDateFailure(loaded.failure())) {
        reportInstantFailure(loaded.failure().detail);
        return std::nullopt;
    }
    if (!loaded) {
        showError(std::string(backend.texts().name) +
                  " の設定ファイル(settings.cfg)を読み込めませんでした。\n先にlampwrightを起動して設定を保存してください。");
        return std::nullopt;
    }
    Settings& live = settings();
    live = std::move(loaded).value();
    if (workingFolderIsPlayerFolder(live.playerFolder)) {
        logLine(LogTag::Error, "The working folder is the player folder");
        showError(kWorkingFolderIsPlayerFolderMessage);
        return std::nullopt;
    }
    if (live.referenceMode == ReferenceMode::Range) {
        const Expected<bool> backwards = rangeRunsBackwards(live.startDate, live.endDate);
        if (!backwards) {
            reportInstantFailure(backwards.failure().detail);
            return std::nullopt;
        }
        if (*backwards) {
            logLine(LogTag::Error, "The range ends before it starts");
            showError(kReversedRangeMessage);
            return std::nullopt;
        }
    }
    // The process ends with these pages, so the heap's tuning need not be undone.
    os::useLargePageHeap();
    RunContext& run = currentRun();
    if (commandLine.calendar || commandLine.ranking || commandLine.clearStatus) {
        return runInstantSidePages(live, run, backend,
                                   {commandLine.calendar, commandLine.ranking, commandLine.clearStatus});
    }
    run.outputName = resolvedOutputName(live, run, backend);
    logLine(LogTag::Info, "Output file name: ", run.outputName, ".html");
    runReport(live, run, backend);
    savePlayerSnapshot(live, backend);
    showWarnings(kReportWarningsHeading);
    return std::vector<std::filesystem::path>{std::filesystem::absolute(os::pathFromUtf8(run.outputName + ".html"))};
}

// std::cout may be redirected into the log; stdio's stdout never is, so the paths reach the
// terminal, pipe or file the run was started with.
void printWrittenPages(const std::vector<std::filesystem::path>& pages) {
    for (const std::filesystem::path& page : pages) {
        const std::string line = os::utf8FromPath(page) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
}

}  // namespace

int runInstantMode(const CommandLine& commandLine) {
    logLine(LogTag::Info, "'-instant' option specified.");
    try {
        const auto pages = runInstantReport(commandLine);
        if (!pages) return 1;
        if (displayUnavailable()) printWrittenPages(*pages);
        return 0;
    } catch (const std::exception& error) {
        reportInstantFailure(error.what());
    } catch (...) {
        // Instant mode's outermost boundary: a scheduled run ends with its box, its log line and
        // exit status 1, not in std::terminate.
        logLine(LogTag::FatalError, "An unknown exception occurred in instant mode.");
        showError("未知のエラーが発生しました。");
    }
    return 1;
}

bool printRequestedInformation(const std::vector<std::string>& arguments) {
    const CommandLine commandLine = parseCommandLine(arguments);
    if (!commandLine.help && !commandLine.version) return false;
    std::cout << (commandLine.help ? usageText() : versionText()) << std::flush;
    return true;
}

namespace {

// A run killed while it wrote a page or a settings file left its temporary file beside it.
void removeTemporaryFilesOfKilledRuns() {
    for (const Backend backend : registeredBackends()) {
        const std::string& dataFolder = backendEntry(backend).dataFolder;
        const std::string folder = dataFolder.empty() ? "." : dataFolder;
        if (const int removed = removeStaleTemporaryFiles(os::pathFromUtf8(folder)); removed > 0) {
            logLine(LogTag::Info, "Removed ", removed, " temporary files of interrupted runs from ", folder);
        }
    }
}

}  // namespace

int runApplication(const std::vector<std::string>& arguments, const std::function<void()>& runDialog) {
    LogSession log;
    installCrashHandlers();
    removeTemporaryFilesOfKilledRuns();
    const CommandLine commandLine = parseCommandLine(arguments);
    // Before any of them is opened: a FIFO would hold the run forever, and a database linked
    // elsewhere would be written there.
    if (const std::optional<std::string> refusal = ownFileRefusal()) {
        showError(*refusal);
        return 1;
    }
    loadCommonConfig();
    applyBackendOverride(commandLine.backendOverride);
    int exitCode = 0;
    if (commandLine.instant) {
        exitCode = runInstantMode(commandLine);
    } else {
        runDialogMode(runDialog);
    }
    std::cout.flush();
    std::cerr.flush();
    return exitCode;
}
