#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // The distinct texts of one value in the order they first came. A long view files hundreds of
    // thousands of values; an open-addressing index over one block of text finds most of them in
    // one or two memory reads where a node-based map needs several.
    class DistinctTexts {
    public:
        // The position of `text`, which is added when it is new.
        std::uint32_t indexOf(std::string_view text);
        std::size_t size() const { return m_ends.size(); }
        std::string_view operator[](std::size_t index) const;

    private:
        void grow();

        std::string m_texts;                 // every text, one after the other
        std::vector<std::uint32_t> m_ends;   // where each text ends in m_texts
        std::vector<std::uint64_t> m_slots;  // high half of the text's hash, position + 1; 0 is free
    };

    PageStream& valueStream(std::size_t slot) override;
    void closeItem() override;

    // Files the value just written for `slot` under its index in the slot's table and writes the index.
    void keepValue(std::size_t slot);

    PageStream& m_page;
    std::string m_value;
    PageStream m_valueStream;
    std::vector<DistinctTexts> m_tables;
};

// `text` as a JSON string, quotes included, safe inside a script element: '<', '>' and '&' are
// written as \u escapes, so no "</script>" or "<!--" can come out of it.
void appendJsonString(PageStream& page, std::string_view text);
