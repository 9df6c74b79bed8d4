#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "report/item_view.h"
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

// The values every timeline item starts with: time label, dot, level labels and title. The
// layout's part adds their fixed text and ends after the opening of the right-info span.
void addTimelineItemStart(ItemLayout& layout);
// The fixed end of every item: the right-info span and the item closed.
void addTimelineItemEnd(ItemLayout& layout);

// The time label and the dot coloured by the lamp; the caller gives the level labels and the title next.
void appendTimelineItemStart(ItemSink& item, std::int32_t clear, std::string_view label);

// The escaped title, followed by a blank and the escaped subtitle when there is one.
void appendTimelineTitle(PageStream& value, std::string_view title, std::string_view subtitle = {});

// One view inside `frame`: as markup up to kLargestMarkupView items, as data above; `writeItems`
// writes the `itemCount` items into the sink it is given. Returns true for data, which needs the
// page's timeline drawing script.
bool appendTimelineView(PageStream& page, const ViewFrame& frame, const ItemLayout& layout,
                        std::size_t itemCount, const std::function<void(ItemSink&)>& writeItems);
