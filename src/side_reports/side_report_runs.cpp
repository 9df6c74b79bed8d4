/*
 * Produces the side pages in two ways: one at a time from the window's buttons, which report
 * through message boxes and a status text, or several in one run, which gathers the failures into
 * a single UserError. Both ways share the produce functions, which return the user's message on
 * failure and nullopt otherwise. Since nullopt can also mean that there was nothing to write, a
 * page is tested for existence before it is opened or listed. Warnings gathered while a page is
 * made are shown after the work has succeeded.
 */
#include "side_reports/side_report_runs.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/file_checks.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/user_error.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "os/utf8_path.h"
#include "pipeline/report_run.h"
#include "side_reports/clear_status.h"
#include "side_reports/keystroke_calendar.h"
#include "side_reports/playcount_ranking.h"
#include "sources/player_backend.h"
#include "tables/table_files.h"

namespace {

// The side pages' boxes carry the program's name as their caption, as all its boxes do.
constexpr const char* kApplicationTitle = "Lampwright";
constexpr const char* kStatusWritten = "出力成功";
constexpr const char* kStatusFailed = "出力失敗";

constexpr const char* kCalendarScoreDbMissing =
    "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。";
constexpr const char* kCalendarFailed =
    "カレンダーの生成に失敗しました。\n詳細は ravelmark.log を確認してください。";
constexpr const char* kRankingFolderInvalid = "プレイヤーフォルダへのパスが設定されていないか、無効です。";
constexpr const char* kRankingWritten = "プレイ回数ランキングの生成に成功しました。";
constexpr const char* kClearStatusWritten = "クリア状況の生成に成功しました。";

void showBox(const std::string& text, MessageIcon icon) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = kApplicationTitle;
    request.icon = icon;
    platform().showMessage(request);
}

// A success message, ending with where the page went.
std::string writtenText(const char* message, const std::string& fileName) {
    return std::string(message) + '\n' + os::utf8FromPath(absolutePathOf(os::pathFromUtf8(fileName)));
}

// An empty ranking or calendar writes nothing, so there may be no page to open.
void openSidePage(const std::string& fileName) {
    const std::filesystem::path page = os::pathFromUtf8(fileName);
    // The test looks at the file and not at this run, so a page left by an earlier run is opened
    // too.
    if (pathExists(page)) platform().openWithAssociatedProgram(page);
}

// Writes the calendar from `folder`'s score.db; the user message of a failure, nullopt when the
// page was written or there was nothing to write. An empty folder would name the program's own
// snapshot score.db in the working folder, so it counts as one without score.db.
std::optional<std::string> produceCalendar(const PlayerBackend& backend, const std::string& folder) {
    const std::filesystem::path scoreDb = backend.scoreDatabasePath(os::pathFromUtf8(folder));
    // The empty folder is tested first, so the working folder's score.db is never taken for the
    // player's.
    if (folder.empty() || !pathExists(scoreDb)) return kCalendarScoreDbMissing;
    // writeCalendar() has already logged the reason, which is why the message only points to the
    // log.
    if (!writeCalendar(backend, scoreDb)) return kCalendarFailed;
    return std::nullopt;
}

bool isPlayerFolder(const std::string& folder) {
    return !folder.empty() && pathExists(os::pathFromUtf8(folder));
}

// The ranking from `folder`'s databases; the user message of a failure, nullopt on success.
// Chosen tables whose files vanished are left out without a word.
std::optional<std::string> produceRanking(const PlayerBackend& backend, const std::string& folder,
                                          const std::vector<DifficultyTable>& chosen) {
    const std::filesystem::path playerFolder = os::pathFromUtf8(folder);
    // Both databases are found through the backend, from the same player folder. usableTables()
    // narrows the chosen tables before their levels are read.
    const FetchStatus status = writePlaycountRanking(backend, playerFolder, backend.songDatabasePath(playerFolder),
                                                     backend.usableTables(chosen));
    // A false status is success here, so the negated test is the good case.
    if (!status) return std::nullopt;
    return "プレイ回数ランキングの生成に失敗しました。\nエラー内容: " + status.message();
}

// The clear status of `current`; the user message of a failure, nullopt when it was written.
std::optional<std::string> produceClearStatus(const PlayerBackend& backend, const Settings& current,
                                              const RunContext& run) {
    // Only a UserError becomes a returned message, because its text is written for the user. Any
    // other exception passes through to the caller: runClearStatusButton() turns it into its
    // "unexpected error" box, and runInstantSidePages() lets it travel on.
    try {
        writeClearStatus(current, run, backend);
    } catch (const UserError& failure) {
        return failure.what();
    }
    return std::nullopt;
}

}  // namespace

void runCalendarButton(SideReportPage& page, const Settings& current, RunContext& run, const PlayerBackend& backend) {
    resolveRunOutputName(current, run, backend);

    // The folder comes from the window's edit field as it reads now, not from
    // current.playerFolder, which runInstantSidePages() uses.
    if (const std::optional<std::string> failure = produceCalendar(backend, page.folderEditText())) {
        page.setSideReportStatus(kStatusFailed);
        showBox(*failure, MessageIcon::Error);
        return;
    }
    // Set before the page is opened: the calendar is done by then, so trouble with opening it is
    // only logged and does not turn the status into a failure.
    page.setSideReportStatus(kStatusWritten);
    if (!current.openOutput) return;
    try {
        openSidePage(calendarFileName(backend));
    } catch (const std::exception&) {
        logLine(LogTag::Error, "Error in ShellExecuteW");
    }
}

void runRankingButton(SideReportPage& page, const Settings& current, const std::vector<DifficultyTable>& chosen,
                      const PlayerBackend& backend) {
    const std::string folder = page.folderEditText();
    // Checked before any work, so an empty or vanished folder gets its own message instead of a
    // database error.
    if (!isPlayerFolder(folder)) {
        showBox(kRankingFolderInvalid, MessageIcon::Error);
        return;
    }
    // writePlaycountRanking() throws when an existence test itself fails, so exceptions need
    // handling here besides the returned messages.
    try {
        // Called for its effect alone: warnings left from earlier work are taken away, so that
        // showWarnings() below speaks only of this ranking.
        takeWarnings();
        if (const std::optional<std::string> failure = produceRanking(backend, folder, chosen)) {
            showBox(*failure, MessageIcon::Error);
            return;
        }
        showWarnings(kRankingWarningsHeading);
        if (current.openOutput) {
            // The user gets either the page itself or a box with its full path, not both.
            openSidePage(rankingFileName(backend));
        } else {
            showBox(writtenText(kRankingWritten, rankingFileName(backend)), MessageIcon::Information);
        }
    } catch (const std::exception& failure) {
        page.setSideReportStatus(kStatusFailed);
        showBox("予期せぬエラーが発生しました:\n" + toDisplayText(failure.what()), MessageIcon::Error);
    }
}

void runClearStatusButton(SideReportPage& page, const Settings& current, const RunContext& run,
                          const PlayerBackend& backend) {
    // Covers only the making of the page. Both failure paths return, so the success status below
    // is reached only after writeClearStatus() has come back without throwing.
    try {
        takeWarnings();
        if (const std::optional<std::string> failure = produceClearStatus(backend, current, run)) {
            page.setSideReportStatus(kStatusFailed);
            showBox(*failure, MessageIcon::Error);
            return;
        }
    } catch (const std::exception& failure) {
        page.setSideReportStatus(kStatusFailed);
        showBox("予期せぬエラーが発生しました:\n" + toDisplayText(failure.what()), MessageIcon::Error);
        return;
    }
    page.setSideReportStatus(kStatusWritten);
    showWarnings(kClearStatusWarningsHeading);
    if (current.openOutput) {
        openSidePage(clearStatusFileName(backend));
    } else {
        showBox(writtenText(kClearStatusWritten, clearStatusFileName(backend)), MessageIcon::Information);
    }
}

// Makes the requested pages in a fixed order: calendar, ranking, clear status. A failure that
// comes back as a message does not stop the later pages; it is kept until all have been tried. The
// folder and tables come from the saved settings, as no window is involved.
std::vector<std::filesystem::path> runInstantSidePages(const Settings& current, const RunContext& run,
                                                       const PlayerBackend& backend, SidePages requested) {
    std::vector<std::string> failures;
    std::vector<std::filesystem::path> pages;
    // Lists a page only if its file exists, since an empty calendar or ranking succeeds without
    // writing one. The page is opened at once, so it may already be on screen when a later one
    // fails.
    const auto keepPage = [&](const std::string& fileName) {
        const std::filesystem::path page = os::pathFromUtf8(fileName);
        if (!pathExists(page)) return;
        // Made absolute so that the returned path still holds if the working folder changes.
        pages.push_back(std::filesystem::absolute(page));
        if (current.openOutput) platform().openWithAssociatedProgram(page);
    };
    if (requested.calendar) {
        if (const std::optional<std::string> failure = produceCalendar(backend, current.playerFolder)) {
            failures.push_back(*failure);
        } else {
            keepPage(calendarFileName(backend));
        }
    }
    if (requested.ranking) {
        if (!isPlayerFolder(current.playerFolder)) {
            failures.emplace_back(kRankingFolderInvalid);
        } else if (const std::optional<std::string> failure =
                       produceRanking(backend, current.playerFolder, current.tables)) {
            failures.push_back(*failure);
        } else {
            keepPage(rankingFileName(backend));
        }
    }
    if (requested.clearStatus) {
        if (const std::optional<std::string> failure = produceClearStatus(backend, current, run)) {
            failures.push_back(*failure);
        } else {
            keepPage(clearStatusFileName(backend));
        }
    }
    if (!failures.empty()) {
        // Safe to take the front, as the list is not empty here. Failures A and B become one text,
        // A, a blank line, then B. The throw also skips the warnings and the list of pages,
        // although pages that succeeded remain on disk.
        std::string message = failures.front();
        for (auto failure = failures.begin() + 1; failure != failures.end(); ++failure) {
            message.append("\n\n").append(*failure);
        }
        throw UserError(message);
    }
    // One heading serves all warnings of the run. The ranking's wins when both it and the clear
    // status were requested; with the calendar alone the general report heading is used. Unlike
    // the buttons, this function does not call takeWarnings() beforehand.
    showWarnings(requested.ranking       ? kRankingWarningsHeading
                 : requested.clearStatus ? kClearStatusWarningsHeading
                                         : kReportWarningsHeading);
    return pages;
}
