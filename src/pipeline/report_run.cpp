#include "pipeline/report_run.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/file_checks.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "config/output_name.h"
#include "os/utf8_path.h"
#include "pipeline/delta_assembly.h"
#include "pipeline/full_history.h"
#include "report/report_page.h"
#include "sources/known_charts.h"

namespace {

void openPage(const std::string& fileName) {
    const OpenResult result = platform().openWithAssociatedProgram(os::pathFromUtf8(fileName));
    if (result.opened) return;
    logLine(LogTag::Error, "Failed to open HTML. Error code: ", result.code);
    addWarning("生成したHTMLをブラウザで開けませんでした: " + fileName);
}

}  // namespace

PlayerFiles checkedPlayerFiles(Settings& current, const PlayerBackend& backend) {
    const PlayerTexts& texts = backend.texts();
    const std::filesystem::path folder = os::pathFromUtf8(current.playerFolder);
    PlayerFiles files{folder, backend.scoreLogPath(folder), {}};
    const std::filesystem::path statisticsPath = backend.scoreDatabasePath(files.folder);

    if (current.playerFolder.empty() || !existsOrThrow(files.folder))
        throw UserError(texts.playerFolderMissing + current.playerFolder);
    if (!existsOrThrow(statisticsPath))
        throw UserError(texts.statisticsMissing + os::utf8FromPath(statisticsPath));
    current.tables = backend.usableTables(std::move(current.tables));

    // The installation's configuration is read only once the player folder is known to be there.
    files.songDb = backend.songDatabasePath(files.folder);
    return files;
}

void runReport(Settings& current, RunContext& run, const PlayerBackend& backend) {
    if (const std::optional<std::string> refusal = outputNameRefusal(run.outputName)) throw UserError(*refusal);
    const PlayerFiles files = checkedPlayerFiles(current, backend);
    const std::vector<DifficultyTable>& tables = current.tables;
    Period period = reportedPeriod(current, run);
    // The delta and the full history label their lines from the same tables, read once, and
    // before any plays.
    TableLevels levels = tableLevelsOf(backend, tables, files.songDb);
    levels.read();
    // The play time, the delta and the full history look up largely the same charts, each once.
    KnownCharts known;
    PeriodStart found;
    const PlayerTotals totals = backend.readTotals(files.folder, files.songDb, period, known, found);
    adoptStart(period, found);
    ReportMap entries;
    UpdateView timeline;
    fetchDelta(backend, files, current.report.diffTimeline, period, levels, known, entries, timeline);
    run.periodStart = period.start;

    // The full history asks the installation's configuration for the song database anew, as it
    // always has: its log shows where the history's charts were looked up.
    const Expected<void> written =
        writeReportPage({period, run.outputName, current.report}, entries, levels.names(), totals, timeline, [&] {
            return readFullHistory(backend, files.folder, backend.songDatabasePath(files.folder), period, levels,
                                   known);
        });
    if (!written) throw UserError(written.failure().detail);
    if (current.openOutput) openPage(run.outputName + ".html");
}

ReportMap readPeriodImprovements(const Settings& current, RunContext& run, const PlayerBackend& backend,
                                 const PlayerFiles& files) {
    Period period = reportedPeriod(current, run);
    KnownCharts known;
    PeriodStart found;
    // The statistics fix the period's start as they do for the update record.
    backend.readTotals(files.folder, files.songDb, period, known, found);
    adoptStart(period, found);
    ReportMap entries;
    UpdateView noTimeline;
    TableLevels noLevels({}, [](const std::vector<DifficultyTable>&) { return std::vector<LevelMap>(); });
    fetchDelta(backend, files, false, period, noLevels, known, entries, noTimeline);
    run.periodStart = period.start;
    return entries;
}

std::string resolvedOutputName(const Settings& current, const RunContext& run, const PlayerBackend& backend) {
    return resolveOutputName(
        current.outputName, reportedPeriod(current, run), defaultOutputName(backend.texts().fileSuffix),
        [&] { return backend.newestStatisticsDate(os::pathFromUtf8(current.playerFolder)); });
}

void resolveRunOutputName(const Settings& current, RunContext& run, const PlayerBackend& backend) {
    logLine(LogTag::Info, "Resolving file name...");
    run.outputName = resolvedOutputName(current, run, backend);
    logLine(LogTag::Info, "File name resolved");
}

void savePlayerSnapshot(const Settings& current, const PlayerBackend& backend) {
    backend.saveSnapshot(os::pathFromUtf8(current.playerFolder));
}
