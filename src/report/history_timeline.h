#pragma once

#include <cstdint>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "report/page_stream.h"
#include "report/timeline_markup.h"

// One play of the full-history view: its song (a position in the view's songs) and what it reached.
struct HistoryItem {
    std::uint32_t song;
    std::int32_t clear;
    std::int32_t bp;
    std::int32_t score;
    std::int32_t date;
};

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
