#include "pipeline/report_run.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_checks.h"
#include "base/platform.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "pipeline/delta_assembly.h"
#include "report/report_page.h"
#include "sources/beatoraja/player_snapshot.h"
#include "sources/bmz/statistics.h"
#include "sources/known_charts.h"
#include "tables/table_files.h"

namespace {

// A table file whose existence cannot even be tested counts as gone.
void dropVanishedTables(std::vector<DifficultyTable>& tables) {
    std::erase_if(tables, [](const DifficultyTable& table) {
        std::error_code error;
        return !std::filesystem::exists(std::filesystem::path(table.path), error);
    });
}

PlayerTotals readTotals(const std::filesystem::path& statisticsPath, const std::filesystem::path& songDbPath,
                        KnownCharts& known) {
    if (currentBackend() == Backend::BMZ) return readBmzTotals(statisticsPath, songDbPath, known);
    return readPlayerTotals(statisticsPath);
}

void openPage(const std::string& fileName) {
    const OpenResult result = platform().openWithAssociatedProgram(fileName);
    if (result.opened) return;
    std::cerr << "[ERROR] Failed to open HTML. Error code: " << result.code << "\n";
    addWarning("生成したHTMLをブラウザで開けませんでした: " + fileName);
}

}  // namespace

void runReport() {
    Settings& current = settings();
    const bool bmz = currentBackend() == Backend::BMZ;
    const std::filesystem::path playerFolder(current.playerFolder);
    const std::filesystem::path scoreLogPath = playerFolder / (bmz ? "score.db" : "scorelog.db");
    const std::filesystem::path statisticsPath = playerFolder / "score.db";

    if (current.playerFolder.empty() || !existsOrThrow(playerFolder)) {
        throw UserError((bmz ? "BMZのプロファイルフォルダが設定されていないか、見つかりません。\n"
                             : "プレイヤーフォルダが設定されていないか、見つかりません。\n") +
                        current.playerFolder);
    }
    if (!existsOrThrow(statisticsPath)) {
        throw UserError((bmz ? "score.db "
                               "が見つかりません。BMZのプロファイルフォルダ(data/profiles/"
                               "<プロファイル名>)を指定してください。\n"
                             : "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n") +
                        statisticsPath.string());
    }
    if (!bmz) dropVanishedTables(current.tables);

    // The installation's configuration is read only once the player folder is known to be there.
    const std::filesystem::path songDbPath = songDatabasePath(playerFolder);
    // The play time, the delta and the full history look up largely the same charts, each once.
    KnownCharts known;
    const PlayerTotals totals = readTotals(statisticsPath, songDbPath, known);
    ReportMap entries;
    std::vector<TimelineItem> timeline;
    // The delta and the full history label their lines from the same tables, read once.
    TableLevels levels(current.tables, songDbPath);
    fetchDelta(scoreLogPath, songDbPath, levels, known, entries, timeline);
    writeReportPage(entries, current.tables.size(), totals, timeline, levels, known);
    if (current.openOutput) openPage(current.resolvedOutputName + ".html");
}
