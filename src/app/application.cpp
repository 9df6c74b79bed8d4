#include "app/application.h"

#include <iostream>

#include "app/command_line.h"
#include "app/crash_handlers.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/warnings.h"
#include "config/output_name.h"
#include "config/settings.h"
#include "pipeline/report_run.h"
#include "side_reports/side_report_runs.h"
#include "sources/beatoraja/player_snapshot.h"

namespace {

constexpr const char* kSettingsReadWarning =
    "設定ファイル(settings.cfg)の読み込み中にエラーが発生しました。設定は初期値で起動します。";

void applyBackendOverride(int backendOverride) {
    if (backendOverride != 0 && backendOverride != 1) return;
    processSettings().backend = backendOverride == 1 ? Backend::BMZ : Backend::beatoraja;
    std::cout << "[INFO] Backend: " << backendName(currentBackend()) << "\n";
}

void startWithDefaultSettings() {
    ProcessSettings& process = processSettings();
    process.current = defaultSettings();
    if (process.backend == Backend::BMZ) process.current.outputName = "latest_bmz";
    process.selectedTables.clear();
}

void loadSettingsForDialog() {
    try {
        loadSettings();
    } catch (const std::exception& error) {
        std::cerr << "[ERROR] Failed to read settings: " << error.what() << "\n";
        showWarning(std::string(kSettingsReadWarning) + "\n\n" + toDisplayText(error.what()));
        startWithDefaultSettings();
    } catch (...) {
        std::cerr << "[ERROR] Failed to read settings (unknown)\n";
        showWarning(kSettingsReadWarning);
        startWithDefaultSettings();
    }
}

void runDialogMode(const std::function<void()>& runDialog) {
    loadSettingsForDialog();
    try {
        runDialog();
    } catch (const std::exception& error) {
        std::cerr << "[FATAL ERROR] Exception in main dialog: " << error.what() << "\n";
        showError("予期せぬエラーが発生しました。\n\n" + toDisplayText(error.what()));
    } catch (...) {
        std::cerr << "[FATAL ERROR] Unknown exception in main dialog\n";
        showError("予期せぬエラーが発生しました。");
    }
}

void runInstantReport(const CommandLine& commandLine) {
    if (loadSettings() != 0) {
        showError(std::string(backendName(currentBackend())) +
                  " の設定ファイル(settings.cfg)を読み込めませんでした。\n先にexeを起動して設定を保存してください。");
        return;
    }
    if (commandLine.calendar || commandLine.ranking) {
        runInstantSidePages(commandLine.calendar, commandLine.ranking);
        return;
    }
    Settings& live = settings();
    live.resolvedOutputName = resolveOutputName(live.outputName);
    std::cout << "[INFO] Output file name: " << live.resolvedOutputName << ".html\n";
    runReport();
    savePlayerSnapshot();
    showWarnings(kReportWarningsHeading);
}

}  // namespace

void runInstantMode(const CommandLine& commandLine) {
    std::cout << "[INFO] '-instant' option specified.\n";
    try {
        runInstantReport(commandLine);
    } catch (const std::exception& error) {
        std::cerr << "[FATAL ERROR] An exception occurred in instant mode: " << error.what() << "\n";
        showError("処理中にエラーが発生しました。\n\n" + toDisplayText(error.what()));
    } catch (...) {
        std::cerr << "[FATAL ERROR] An unknown exception occurred in instant mode.\n";
        showError("未知のエラーが発生しました。");
    }
}

int runApplication(const std::vector<std::string>& arguments, const std::function<void()>& runDialog) {
    LogSession log;
    installCrashHandlers();
    const CommandLine commandLine = parseCommandLine(arguments);
    loadCommonConfig();
    applyBackendOverride(commandLine.backendOverride);
    if (commandLine.instant) {
        runInstantMode(commandLine);
    } else {
        runDialogMode(runDialog);
    }
    std::cout.flush();
    std::cerr.flush();
    return 0;
}
