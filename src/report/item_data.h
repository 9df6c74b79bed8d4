#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
    // The numbers of the values kept under keys, for one slot: a flat table, as keys come by the
    // million.
    class KeyIndex {
    public:
        // The number kept under `key`, or nullopt.
        std::optional<std::uint32_t> find(std::uint64_t key) const noexcept;
        void keep(std::uint64_t key, std::uint32_t number);

    private:
        struct Slot {
            std::uint64_t key = 0;
            std::uint32_t numberPlusOne = 0;  // 0: free
        };
        void grow();

        std::vector<Slot> m_slots;
        std::size_t m_used = 0;
    };

    PageStream& valueStream(std::size_t slot) override;
    bool reuseValue(std::size_t slot, std::uint64_t key) override;
    void closeItem() override;

    // Files the value being written, if any, under its index in its slot's table (and under its
    // key) and writes the index.
    void keepOpenValue();

    PageStream& m_page;
    std::string m_value;
    PageStream m_valueStream;
    std::vector<TextIndex> m_tables;  // each value's distinct texts
    std::vector<KeyIndex> m_keys;      // each value's keys
    std::optional<std::size_t> m_openSlot;     // the slot whose value m_value holds
    std::optional<std::uint64_t> m_openKey;    // the key the value being written is kept under
};

// `text` as a JSON string, quotes included, safe inside a script element: '<', '>' and '&' are
// written as \u escapes, so no "</script>" or "<!--" can come out of it.
void appendJsonString(PageStream& page, std::string_view text);
