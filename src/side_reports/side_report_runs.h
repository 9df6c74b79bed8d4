#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "pipeline/run_context.h"
#include "tables/difficulty_table.h"

class PlayerBackend;

// What the side-report buttons need of the page that holds them: the folder edit and the
// side-report status label. The dialog implements it on its first page, tests with a fake.
// Texts are UTF-8.
class SideReportPage {
public:
    virtual ~SideReportPage() = default;

    // What the folder edit shows at this moment, as typed (not the saved player folder).
    virtual std::string folderEditText() const = 0;
    // The status label beside the two buttons ("出力成功", "出力失敗").
    virtual void setSideReportStatus(const std::string& text) = 0;
};

// Button "打鍵ｶﾚﾝﾀﾞｰ出力": resolves the output name of `current` into `run`, writes the keystroke
// calendar from the score.db in the page's folder edit, shows the outcome on the status label and
// in boxes, and opens the page when the settings ask for it.
void runCalendarButton(SideReportPage& page, const Settings& current, RunContext& run, const PlayerBackend& backend);

// Button "ﾌﾟﾚｲ回数ﾗﾝｷﾝｸﾞ出力": writes the playcount ranking from the page's folder edit and the
// `chosen` tables, shows failures and warnings in boxes, then opens the page when the settings ask
// for it or says that it was written.
void runRankingButton(SideReportPage& page, const Settings& current, const std::vector<DifficultyTable>& chosen,
                      const PlayerBackend& backend);

// Button "クリア状況出力": writes the clear status of `current` (the dialog's saved settings), shows
// the outcome on the status label, failures and warnings in boxes, then opens the page when the
// settings ask for it or says that it was written.
void runClearStatusButton(SideReportPage& page, const Settings& current, const RunContext& run,
                          const PlayerBackend& backend);

// The side pages one instant run writes instead of the update record.
struct SidePages {
    bool calendar = false;
    bool ranking = false;
    bool clearStatus = false;
};

// Without a window: writes the requested side pages for the player folder and tables of `current` and
// opens each written page when the settings ask for it. Failures are raised together as one
// UserError once every page was tried; on success the collected warnings are shown and the
// absolute paths of the requested pages that now exist are returned (an empty calendar or ranking
// writes none). Never shows a success box.
std::vector<std::filesystem::path> runInstantSidePages(const Settings& current, const RunContext& run,
                                                       const PlayerBackend& backend, SidePages requested);
