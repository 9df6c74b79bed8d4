#pragma once

#include <cstddef>
#include <vector>

#include "config/settings.h"
#include "report/page_stream.h"
#include "report/report_rows.h"
#include "report/timeline_markup.h"

// The number of rows appendBpSection and appendScoreSection list.
std::size_t bpRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options);
std::size_t scoreRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options);

// "BP更新": rows whose best BP went down from a known earlier BP, when the options ask for it.
// Appends the section, its rows in `form`, when it has rows; returns the number of rows written.
std::size_t appendBpSection(PageStream& page, const std::vector<ReportRow>& rows,
                            const ReportOptions& options, ItemForm form);

// "スコア更新": rows whose EX score rose above an earlier score other than 0, shown as rank
// texts. Appends the section, its rows in `form`, when it has rows; returns the number of rows written.
std::size_t appendScoreSection(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options, ItemForm form);
