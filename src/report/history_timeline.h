#pragma once

#include <cstdint>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "report/page_stream.h"
#include "report/timeline_markup.h"

// One play of the full-history view; its `chart` is a position in the view's songs.
using HistoryItem = HistoryPlay;

// What the full-history view shows: every play of the period, oldest first, and for every song
// its chart data and its escaped, joined level labels ("" for songs no item plays).
struct HistoryView {
    std::vector<SongInfo> songs;
    std::vector<HistoryItem> items;
    std::vector<std::string> labels;
};

// The full-history view inside `frame`: each play with its title, note count and level labels.
// Returns true when the view went into the page as data (appendTimelineView).
bool appendHistoryTimeline(PageStream& page, const ViewFrame& frame, const HistoryView& history,
                           const ReportOptions& options);
