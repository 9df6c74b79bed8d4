#include "side_reports/clear_status.h"

#include <iostream>
#include <vector>

#include "base/user_error.h"
#include "pipeline/report_run.h"
#include "report/page_file.h"
#include "report/report_page.h"
#include "side_reports/clear_status_page.h"
#include "sources/player_backend.h"

namespace {

constexpr const char* kFailed = "クリア状況の生成に失敗しました。\nエラー内容: ";

}  // namespace

std::string clearStatusFileName(const PlayerBackend& backend) {
    return std::string("clear") + backend.texts().fileSuffix + ".html";
}

void writeClearStatus(Settings current, const PlayerBackend& backend) {
    std::cout << "[INFO] Start generating clear status HTML\n";
    // The update record drops the chosen tables whose files are gone; the page lists them all, one
    // it cannot read as unreadable.
    const std::vector<DifficultyTable> chosen = current.tables;
    const ReportMap improvements = readPeriodImprovements(current, backend);
    const std::filesystem::path songDb = backend.songDatabasePath(current.playerFolder);
    std::vector<TableListing> listings = backend.readTableListings(chosen, songDb);
    if (const FetchStatus status = backend.readStandings(current.playerFolder, songDb, listings)) {
        throw UserError(kFailed + status.message());
    }
    const std::string fileName = clearStatusFileName(backend);
    const std::string stem = fileName.substr(0, fileName.size() - std::string_view(".html").size());
    const std::string page = renderClearStatus(listings, improvements, reportedPeriodText(current), stem + ".png");
    if (!pageCommitted(writeFileAtomically(fileName, page),
                       {"[ERROR] Failed to write " + fileName + ".", "[ERROR] Failed to open " + fileName + " for writing."})) {
        throw UserError(kFailed + fetchFailure(EIO).message());
    }
    std::cout << "[INFO] Successfully generated " << fileName << '\n';
}
