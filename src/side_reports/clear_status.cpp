#include "side_reports/clear_status.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "os/utf8_path.h"
#include "pipeline/report_run.h"
#include "report/page_file.h"
#include "report/report_page.h"
#include "side_reports/clear_status_page.h"
#include "side_reports/listing_cache.h"
#include "sources/player_backend.h"

namespace {

constexpr const char* kFailed = "クリア状況の生成に失敗しました。\nエラー内容: ";

// The name of the page, and of its picture, without the extension.
std::string clearStatusStem(const PlayerBackend& backend) {
    return std::string("clear") + backend.texts().fileSuffix;
}

// The chosen tables' listings, from the working folder's listing cache while the files they were
// read from are unchanged. Listings read with a warning are not kept, so that every run that uses
// them shows it again.
std::vector<TableListing> readListings(const std::vector<DifficultyTable>& chosen, const std::filesystem::path& songDb,
                                       const PlayerBackend& backend) {
    const std::filesystem::path cache = os::pathFromUtf8(clearStatusStem(backend) + "_tables.cache");
    const ListingCacheKey key = listingCacheKey(chosen, backend.listingSources(chosen, songDb));
    if (std::optional<std::vector<TableListing>> kept = readListingCache(cache, key.text)) {
        logLine(LogTag::Info, "The tables and the song data are unchanged; using ", os::utf8FromPath(cache));
        return std::move(*kept);
    }
    const std::size_t warnings = warningCount();
    Expected<std::vector<TableListing>> listings = backend.readTableListings(chosen, songDb);
    if (!listings) throw UserError(kFailed + listings.failure().status.message());
    if (key.settled && warningCount() == warnings) writeListingCache(cache, key.text, *listings);
    return std::move(listings).value();
}

}  // namespace

std::string clearStatusFileName(const PlayerBackend& backend) {
    return clearStatusStem(backend) + ".html";
}

void writeClearStatus(Settings current, RunContext run, const PlayerBackend& backend) {
    logLine(LogTag::Info, "Start generating clear status HTML");
    // The update record drops the chosen tables whose files are gone; the page lists them all, one
    // it cannot read as unreadable.
    const std::vector<DifficultyTable> chosen = current.tables;
    const PlayerFiles files = checkedPlayerFiles(current, backend);
    const ReportMap improvements = readPeriodImprovements(current, run, backend, files);
    std::vector<TableListing> listings = readListings(chosen, files.songDb, backend);
    if (const FetchStatus status = backend.readStandings(files.folder, listings)) {
        throw UserError(kFailed + status.message());
    }
    const std::string fileName = clearStatusFileName(backend);
    const std::string page =
        renderClearStatus(listings, improvements, reportedPeriodText(reportedPeriod(current, run)),
                          clearStatusStem(backend) + ".png");
    if (!pageCommitted(writeFileAtomically(os::pathFromUtf8(fileName), page),
                       {"[ERROR] Failed to write " + fileName + ".",
                        "[ERROR] Failed to open " + fileName + " for writing."})) {
        throw UserError(kFailed + fetchFailure(EIO).message());
    }
    logLine(LogTag::Info, "Successfully generated ", fileName);
}
