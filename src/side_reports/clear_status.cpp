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

// The name of the page, and of its picture, without the extension.
std::string clearStatusStem(const PlayerBackend& backend) {
    return std::string("clear") + backend.texts().fileSuffix;
}

}  // namespace

std::string clearStatusFileName(const PlayerBackend& backend) {
    return clearStatusStem(backend) + ".html";
}

void writeClearStatus(Settings current, const PlayerBackend& backend) {
    std::cout << "[INFO] Start generating clear status HTML\n";
    // The update record drops the chosen tables whose files are gone; the page lists them all, one
    // it cannot read as unreadable.
    const std::vector<DifficultyTable> chosen = current.tables;
    const PlayerFiles files = checkedPlayerFiles(current, backend);
    const ReportMap improvements = readPeriodImprovements(current, backend, files);
    std::vector<TableListing> listings = backend.readTableListings(chosen, files.songDb);
    if (const FetchStatus status = backend.readStandings(files.folder, files.songDb, listings)) {
        throw UserError(kFailed + status.message());
    }
    const std::string fileName = clearStatusFileName(backend);
    const std::string page =
        renderClearStatus(listings, improvements, reportedPeriodText(current), clearStatusStem(backend) + ".png");
    if (!pageCommitted(writeFileAtomically(fileName, page),
                       {"[ERROR] Failed to write " + fileName + ".", "[ERROR] Failed to open " + fileName + " for writing."})) {
        throw UserError(kFailed + fetchFailure(EIO).message());
    }
    std::cout << "[INFO] Successfully generated " << fileName << '\n';
}
