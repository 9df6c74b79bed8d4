/*
 * Carries out the dialog's requests by handing the shared settings(), currentRun() and the backend
 * in use to the operations that do the work. The report and snapshot functions read those shared
 * settings, not the controls, so edits count only after saveDialogSettings has stored them.
 * settingsTextOf builds its text from a separate record and leaves the shared settings as they
 * are.
 */
#include "dialog/dialog_services.h"

#include <algorithm>
#include <utility>

#include "app/backend_choice.h"
#include "backends/registry.h"
#include "base/file_checks.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/warnings.h"
#include "config/output_name.h"
#include "os/utf8_path.h"
#include "pipeline/report_run.h"
#include "pipeline/table_search_run.h"
#include "side_reports/side_report_runs.h"
#include "tables/table_files.h"

namespace {

// Looked up again for each operation, so the first one after switchToBackend already runs with the
// new backend.
const PlayerBackend& backendInUseNow() {
    return playerBackend(currentBackend());
}

}  // namespace

std::vector<std::string> backendChoices() {
    std::vector<std::string> names;
    for (const Backend backend : registeredBackends()) names.push_back(backendEntry(backend).displayName);
    return names;
}

// The position in registeredBackends(), which is also the order of backendChoices(). A backend
// missing from that list would give the list's size, one past the last valid index.
int backendInUse() {
    const std::vector<Backend> backends = registeredBackends();
    return static_cast<int>(std::ranges::find(backends, currentBackend()) - backends.begin());
}

FolderTexts folderTexts() {
    const PlayerTexts& texts = backendInUseNow().texts();
    return {texts.folderCaption, texts.folderHint};
}

const Settings& storedSettings() {
    return settings();
}

std::vector<DifficultyTable> storedChosenTables() {
    return settings().tables;
}

// The form's dates and player folder are dereferenced without a check, so the caller must have
// filled them in.
Expected<std::string> settingsTextOf(const SettingsForm& form, const std::vector<DifficultyTable>& chosen) {
    Settings record = defaultSettings();
    // With no radio checked, the stored mode stays, so the comparison sees no change there.
    record.referenceMode = form.checkedReference.value_or(settings().referenceMode);
    record.openOutput = form.openOutput;
    record.autoClose = form.autoClose;
    record.startDate = *form.startDate;
    record.endDate = *form.endDate;
    record.report = form.report;
    record.playerFolder = *form.playerFolder;
    record.outputName = form.outputName;
    // Without an owner: comparing shows no box and leaves the edit as typed.
    sanitizeOutputName(record.outputName, currentSettingsPlayer().defaultOutputName);
    record.tables = chosen;
    return serializeSettings(record);
}

Expected<bool> saveDialogSettings(const SettingsForm& form, const std::vector<DifficultyTable>& chosen,
                                  std::optional<std::string>* sanitizedName) {
    const Expected<bool> saved =
        saveSettings(form, chosen, settings(), currentSettingsPlayer(), showInDialog, sanitizedName);
    // A failure and a refused save both leave here, before the process settings and the run's
    // output name are touched.
    if (!saved || !*saved) return saved;
    // switchToBackend passes this value to reloadSettings, so the choice saved last goes along to
    // the next backend's loading.
    processSettings().autoCloseOverride = settings().autoClose ? 1 : 0;
    resolveRunOutputName(settings(), currentRun(), backendInUseNow());
    return true;
}

std::optional<std::string> switchToBackend(int index) {
    // An index of -1 (no line chosen) turns into a huge size_t, and at() throws std::out_of_range
    // before anything has changed.
    const Backend chosen = registeredBackends().at(static_cast<std::size_t>(index));
    processSettings().backend = chosen;
    logLine(LogTag::Info, "Backend: ", backendEntry(chosen).displayName);
    if (!saveCommonConfig()) {
        addWarning("共通設定(common.cfg)を書き込めませんでした。次回起動時は前の本体で起動します。");
    }
    SwitchedSettings switched = reloadSettings(currentSettingsPlayer(), processSettings().autoCloseOverride);
    // Taken over even when a date error stopped the loading, so the caller must still show the
    // returned text.
    settings() = std::move(switched.settings);
    return switched.dateError;
}

bool folderExists(const std::string& folder) {
    return pathExists(os::pathFromUtf8(folder));
}

void writeReportAndSnapshot() {
    const PlayerBackend& backend = backendInUseNow();
    runReport(settings(), currentRun(), backend);
    savePlayerSnapshot(settings(), backend);
}

void writeSnapshot() {
    savePlayerSnapshot(settings(), backendInUseNow());
}

std::filesystem::path writtenReportPath() {
    return absolutePathOf(os::pathFromUtf8(currentRun().outputName + ".html"));
}

void writeCalendar(SideReportPage& page) {
    runCalendarButton(page, settings(), currentRun(), backendInUseNow());
}

// The tables come from the caller instead of settings().tables, so choices not yet saved can
// count.
void writeRanking(SideReportPage& page, const std::vector<DifficultyTable>& chosen) {
    runRankingButton(page, settings(), chosen, backendInUseNow());
}

void writeClearStatus(SideReportPage& page) {
    runClearStatusButton(page, settings(), currentRun(), backendInUseNow());
}

void searchPickedFolder(TableSearchPage& page, std::vector<DifficultyTable>& found) {
    browseTables(page, backendInUseNow(), found);
}

void searchTypedFolder(TableSearchPage& page, std::vector<DifficultyTable>& found) {
    reloadTables(page, backendInUseNow(), found);
}

void searchSavedFolder(TableSearchPage& page, const std::string& folder,
                       std::vector<DifficultyTable>& found) {
    searchTables(page, backendInUseNow(), folder, SearchButton::Reload, found);
}
