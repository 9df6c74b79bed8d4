/*
 * Writes a view between its frame's opening and closing, choosing the sink by `form`: ItemData
 * gathers values as indexed data, while ItemMarkup puts them straight into the page. The callback
 * that writes the items is the same for both.
 */
#include "report/item_view.h"

#include <cassert>
#include <stdexcept>

#include "report/item_data.h"

namespace {

// Writes each value straight into the page between the layout's fixed parts.
class ItemMarkup final : public ItemSink {
public:
    ItemMarkup(PageStream& page, const std::vector<std::string>& parts)
        : ItemSink(parts.size() - 1), m_page(page), m_parts(parts) {}

private:
    // Appending the fixed part that precedes the slot and returning the page itself puts the value
    // right behind that part; closeItem() adds the part after the last value.
    PageStream& valueStream(std::size_t slot) override { return m_page.append(m_parts[slot]); }
    void closeItem() override { m_page.append(m_parts.back()); }

    PageStream& m_page;
    const std::vector<std::string>& m_parts;
};

}  // namespace

void ItemSink::refuseValueCount(std::size_t count) const {
    assert(count == m_valueCount && "an item's values must fill its layout's slots");
    throw std::logic_error("an item of " + std::to_string(count) + " values in a layout of " +
                           std::to_string(m_valueCount) + " slots");
}

void appendItemView(PageStream& page, const ViewFrame& frame, const std::vector<std::string>& parts,
                    ItemForm form, const std::function<void(ItemSink&)>& writeItems) {
    page.append(frame.opening);
    if (form == ItemForm::Data) {
        // The data must be finished before `more` is appended, or that element would land inside
        // the open script.
        ItemData data(page, parts);
        writeItems(data);
        data.finish();
        page.append(frame.more);
    } else {
        ItemMarkup markup(page, parts);
        writeItems(markup);
    }
    page.append(frame.closing);
}
