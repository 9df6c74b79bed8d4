#pragma once

#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "report/page_stream.h"
#include "report/timeline_markup.h"

// The update timeline's items, oldest first, inside `frame`: every play that raised a lamp the
// options list (or one no option governs), lowered a known BP or raised an earlier score, the
// last two only when their sections are on. Each item shows the level labels of its report line
// in `entries` (reportKeyOf), whose level ids stand for the labels of `levels`. Sorts the view's
// items by date in place. Writes nothing when no item qualifies. Returns true when the view went
// into the page as data (appendTimelineView).
bool appendUpdateTimeline(PageStream& page, const ViewFrame& frame, UpdateView& view,
                          const ReportMap& entries, const LevelNames& levels, const ReportOptions& options);
