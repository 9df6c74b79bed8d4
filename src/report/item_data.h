#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_index.h"
#include "report/item_view.h"
#include "report/page_stream.h"

// A long view (a timeline, a list) as data for the page script, in place of its items' markup:
//   <script type="application/json" class="item-data">{"parts":[...],"digits":"...",
//   "items":"...","values":[[...],...]}</script>, followed by the view's "items-more" element
// "parts" are the layout's fixed parts; "values" holds one table per value of an item, each
// distinct text once; "items" spells, item after item, the index of each of its values in its
// table, in base 32 with the 64 "digits": the last digit of an index from their first half, the
// others from their second half. The script joins parts and values into the same markup the
// page would have held and puts it before that element. Items stream out as they
// come; only the distinct values are kept until the end.
class ItemData final : public ItemSink {
public:
    ItemData(PageStream& page, const std::vector<std::string>& parts);

    // Writes the value tables and closes the data.
    void finish();

private:
    PageStream& valueStream(std::size_t slot) override;
    void closeItem() override;

    // Files the value just written for `slot` under its index in the slot's table and writes the index.
    void keepValue(std::size_t slot);

    PageStream& m_page;
    std::string m_value;
    PageStream m_valueStream;
    std::vector<TextIndex> m_tables;  // each value's distinct texts
};

// `text` as a JSON string, quotes included, safe inside a script element: '<', '>' and '&' are
// written as \u escapes, so no "</script>" or "<!--" can come out of it.
void appendJsonString(PageStream& page, std::string_view text);
