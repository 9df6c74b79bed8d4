#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/page_stream.h"
#include "report/timeline_markup.h"

// A long view (a timeline, a list) as data for the page script, in place of its items' markup:
//   <script type="application/json" class="timeline-data">{"parts":[...],"digits":"...",
//   "items":"...","values":[[...],...]}</script>, followed by the view's "timeline-more" element
// "parts" are the layout's fixed parts; "values" holds one table per value of an item, each
// distinct text once; "items" spells, item after item, the index of each of its values in its
// table, in base 32 with the 64 "digits": the last digit of an index from their first half, the
// others from their second half. The script joins parts and values into the same markup the
// page would have held and puts it before that element. Items stream out as they
// come; only the distinct values are kept until the end.
class TimelineData final : public TimelineItemSink {
public:
    TimelineData(PageStream& page, const std::vector<std::string>& parts);

    PageStream& nextValue() override;
    void endItem() override;
    // Writes the value tables and closes the data.
    void finish();

private:
    // Files the value just written under its index in its table and writes the index.
    void keepValue();

    PageStream& m_page;
    std::size_t m_valueCount;
    std::size_t m_next = 0;
    std::string m_value;
    PageStream m_valueStream;
    std::vector<std::unordered_map<std::string, std::uint32_t>> m_indices;
    std::vector<std::vector<const std::string*>> m_tables;
};

// `text` as a JSON string, quotes included, safe inside a script element: '<', '>' and '&' are
// written as \u escapes, so no "</script>" or "<!--" can come out of it.
void appendJsonString(PageStream& page, std::string_view text);
