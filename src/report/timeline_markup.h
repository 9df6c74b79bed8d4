#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "report/page_stream.h"
#include "report/report_text.h"

// The frame of one timeline item, shared by every timeline view; each view fills the statistics
// between the start and the end.

// The labels beside the dots of one list: "YYYY/MM/DD<br>HH:MM" for the first play of a day,
// "HH:MM" for the following ones. An undated play leaves the last labelled day alone.
class TimeLabels {
public:
    // The label of a play at `date`; the text lives until the next call.
    std::string_view next(std::int32_t date);

private:
    static constexpr std::size_t kDateLength = 10;

    DateTimeBuffer m_dateTime{};
    std::array<char, 32> m_label{};
    std::array<char, kDateLength> m_previousDate{};
    bool m_hasPreviousDate = false;
};

// Oldest first; plays of the same second stand in no defined order.
void sortByDate(std::vector<TimelineItem>& items);

// The element around a view's items: the opening goes before the first item, the closing after
// the last, and a view without items is left out.
struct TimelineFrame {
    std::string_view opening;
    std::string_view closing;
};

// The item up to its level labels: frame with handlers, check box, time label, the dot coloured
// by the lamp and the opening of the levels span; the caller writes the escaped labels next.
void appendTimelineItemHead(PageStream& page, std::int32_t clear, std::string_view label);

// Closes the levels span and writes the escaped title, followed by a blank and the subtitle when
// there is one, and the opening of the right-info span.
void appendTimelineItemTitle(PageStream& page, std::string_view title, std::string_view subtitle = {});

// Closes the right-info span and the item.
void appendTimelineItemEnd(PageStream& page);
