#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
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
// the last, and a view without items is left out. A view written as data ends in `more`, the
// element before which the page script draws the items, one that may stand among the items.
struct TimelineFrame {
    std::string_view opening;
    std::string_view closing;
    std::string_view more = "<div class=\"timeline-more\"></div>\n";
};

// Up to this many items a view is written as markup. A longer view goes into the page as data
// that the page script draws in chunks of the same markup as the reader scrolls: browsers take
// about half a second per thousand timeline items to lay a view out when it is first shown.
inline constexpr std::size_t kLargestMarkupView = 1500;

enum class ItemForm { Markup, Data };

inline ItemForm itemFormFor(std::size_t itemCount) {
    return itemCount > kLargestMarkupView ? ItemForm::Data : ItemForm::Markup;
}

// The markup all items of one view share: fixed parts around each item's own values, in the order
// parts[0], value 0, parts[1], ..., value n-1, parts[n].
class ItemLayout {
public:
    ItemLayout& text(std::string_view fixed);
    ItemLayout& value();
    const std::vector<std::string>& parts() const { return m_parts; }

private:
    std::vector<std::string> m_parts{std::string()};
};

// Where a view's items go, value by value: straight into the page as markup, or gathered as data.
class TimelineItemSink {
public:
    virtual ~TimelineItemSink() = default;
    // The stream that takes the item's next value: everything appended up to the next call, or
    // to endItem(), is that value.
    virtual PageStream& nextValue() = 0;
    virtual void endItem() = 0;
};

// The values every timeline item starts with: time label, dot, level labels and title. The
// layout's part adds their fixed text and ends after the opening of the right-info span.
void addTimelineItemStart(ItemLayout& layout);
// The fixed end of every item: the right-info span and the item closed.
void addTimelineItemEnd(ItemLayout& layout);

// The time label and the dot coloured by the lamp; the caller gives the level labels and the title next.
void appendTimelineItemStart(TimelineItemSink& item, std::int32_t clear, std::string_view label);

// The escaped title, followed by a blank and the escaped subtitle when there is one.
void appendTimelineTitle(PageStream& value, std::string_view title, std::string_view subtitle = {});

// One view inside `frame`, its items in `form`; `writeItems` writes them into the sink it is given.
void appendItemView(PageStream& page, const TimelineFrame& frame, const ItemLayout& layout, ItemForm form,
                    const std::function<void(TimelineItemSink&)>& writeItems);

// One view inside `frame`: as markup up to kLargestMarkupView items, as data above; `writeItems`
// writes the `itemCount` items into the sink it is given. Returns true for data, which needs the
// page's timeline drawing script.
bool appendTimelineView(PageStream& page, const TimelineFrame& frame, const ItemLayout& layout,
                        std::size_t itemCount, const std::function<void(TimelineItemSink&)>& writeItems);
