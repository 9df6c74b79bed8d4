#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "report/item_view.h"
#include "report/page_stream.h"
#include "report/report_text.h"
#include "report/row_markup.h"

// The frame of one timeline item, shared by every timeline view; each view fills the statistics
// between the start and the end.

// A play's time label, with the number that stands for its text among a view's labels: nullopt
// for a play without a date.
struct TimeLabel {
    std::string_view text;
    std::optional<std::uint64_t> key;
};

// The labels beside the dots of one list: "YYYY/MM/DD<br>HH:MM" for the first play of a day,
// "HH:MM" for the following ones. An undated play leaves the last labelled day alone. The local
// time is worked out once per day: within a day whose clock offset does not change, a play's
// time is its distance from the day's start.
class TimeLabels {
public:
    // The label of a play at `date`; the text lives until the next call.
    TimeLabel next(std::int64_t date);

private:
    static constexpr std::size_t kDateLength = 10;

    // The label of a play at `date` through its local time; the first of a day also learns the day.
    TimeLabel throughLocalTime(std::int64_t date);
    // The span of the day of `date` (a local time of `secondsIntoDay`), when its offset is one.
    void learnDay(std::int64_t date, std::int64_t secondsIntoDay);
    TimeLabel hourMinuteLabel(std::int64_t secondsIntoDay);

    DateTimeBuffer m_dateTime{};
    std::array<char, 32> m_label{};
    std::array<char, kDateLength> m_previousDate{};
    bool m_hasPreviousDate = false;
    // The current day, from its first second to its last, when its clock offset is one.
    std::int64_t m_dayStart = 0;
    std::int64_t m_dayEnd = -1;
};

// Plays (UpdatePlay, HistoryPlay) oldest first; plays of the same second stand in no defined order.
template <typename Play>
void sortByDate(std::vector<Play>& plays) {
    std::sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) { return a.date < b.date; });
}

// Two 32-bit numbers as one value key (ItemLayout::ValueKey).
inline std::uint64_t pairKey(std::int32_t high, std::int32_t low) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 |
           static_cast<std::uint32_t>(low);
}

// The dot's class and style, coloured by the lamp.
void appendDotAttributes(PageStream& value, std::int32_t clear);

// The start every timeline item shares: its time label and its dot, from the Item's `timeLabel`
// and `clear`, then the level labels and the title as `levels` and `title` write
// them, kept under the keys `levelsKey` and `titleKey` give. Ends after the opening of the
// right-info span, where each view's statistics follow.
template <typename Item>
void addTimelineItemStart(ItemLayout<Item>& layout, typename ItemLayout<Item>::WriteValue levels,
                          typename ItemLayout<Item>::ValueKey levelsKey, typename ItemLayout<Item>::WriteValue title,
                          typename ItemLayout<Item>::ValueKey titleKey) {
    layout
        .text(
            "        <div class=\"timeline-item\" onclick=\"toggleRowSelection(this, event)\" "
            "oncontextmenu=\"toggleHighlight(this, event)\">\n            ")
        .text(kRowCheckbox)
        .text("\n            <div class=\"time-label\">")
        .value([](PageStream& value, const Item& item) { value.append(item.timeLabel.text); },
               [](const Item& item) { return item.timeLabel.key; })
        .text("</div>\n            <div ")
        .value([](PageStream& value, const Item& item) { appendDotAttributes(value, item.clear); },
               [](const Item& item) -> std::optional<std::uint64_t> {
                   return static_cast<std::uint32_t>(item.clear);
               })
        .text(
            "></div>\n            <div class=\"timeline-content\">\n                <div "
            "class=\"song-info-row\">\n"
            "                    <span class=\"levels\">")
        .value(levels, levelsKey)
        .text("</span>\n                    <span class=\"title\"> ")
        .value(title, titleKey)
        .text("</span>\n                    <span class=\"right-info\">\n");
}

// The fixed end of every item: the right-info span and the item closed.
template <typename Item>
void addTimelineItemEnd(ItemLayout<Item>& layout) {
    layout.text("                    </span>\n                </div>\n            </div>\n        </div>\n");
}

// The escaped title, followed by a blank and the escaped subtitle when there is one.
void appendTimelineTitle(PageStream& value, std::string_view title, std::string_view subtitle = {});

// One view inside `frame`, its items of the layout with `parts`: as markup up to
// kLargestMarkupView items, as data above; `writeItems` writes the `itemCount` items into the sink
// it is given. Returns true for data, which needs the page's timeline drawing script.
bool appendTimelineView(PageStream& page, const ViewFrame& frame, const std::vector<std::string>& parts,
                        std::size_t itemCount, const std::function<void(ItemSink&)>& writeItems);
