#pragma once

#include <cstddef>
#include <vector>

#include "config/settings.h"
#include "report/page_stream.h"
#include "report/report_rows.h"
#include "report/timeline_markup.h"

// The number of rows appendLampSections and appendRankSections list.
std::size_t lampRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options);
std::size_t rankRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options);

// The "新規 <lamp>" sections: every row whose clear lamp rose to a lamp the options list, in the
// section of its new lamp (FC for rises past FullCombo when merging). Appends the sections
// that have rows in page order, their rows in `form`; returns the number of rows written.
std::size_t appendLampSections(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options, ItemForm form);

// The "新規 <rank>" sections: every row whose score reached a higher rank class, in the section
// of the class reached when the options list it, their rows in `form`. Returns the number of
// rows written.
std::size_t appendRankSections(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options, ItemForm form);
