#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "base/expected.h"
#include "config/settings.h"
#include "model/period.h"
#include "model/records.h"
#include "report/history_timeline.h"

// The reported period as the page's title names it, from its start found by the run:
// "2026/12/15", "2026/12/10 ~" (open-ended), "2026/12/01 ~ 2026/12/15".
std::string reportedPeriodText(const Period& period);

// Reads the full-history view when the page reaches it, so that the update timeline's memory is
// given back first; nullopt when the view is left out.
using HistorySource = std::function<std::optional<HistoryView>()>;

// The page one update record shows: its period, its name (without ".html") and the options it
// renders.
struct ReportPageFrame {
    Period period;
    const std::string& outputName;
    const ReportOptions& options;
};

// Writes the update record page "<outputName>.html" in the working folder, streaming it into a
// temporary file that replaces the page only once it is complete. The header names the period;
// the lines' level ids stand for the labels of `levels`; the full-history view, when the options
// ask for it, comes from `readHistory`. Uses up `timeline`: it is released once the update
// timeline is written.
// Fails when the page cannot be written, with the system's error number of the failed write (EIO
// when there is none) and, as the detail, the user's message naming the file; a previous page of
// the same name is then left as it was, and no temporary file stays behind.
Expected<void> writeReportPage(const ReportPageFrame& frame, const ReportMap& entries, const LevelNames& levels,
                               const PlayerTotals& totals, UpdateView& timeline, const HistorySource& readHistory);
