#include "report/item_view.h"

#include "report/item_data.h"

namespace {

// Writes each value straight into the page between the layout's fixed parts.
class ItemMarkup final : public ItemSink {
public:
    ItemMarkup(PageStream& page, const std::vector<std::string>& parts) : m_page(page), m_parts(parts) {}

    PageStream& nextValue() override { return m_page.append(m_parts[m_next++]); }
    void endItem() override {
        m_page.append(m_parts[m_next]);
        m_next = 0;
    }

private:
    PageStream& m_page;
    const std::vector<std::string>& m_parts;
    std::size_t m_next = 0;
};

}  // namespace

ItemLayout& ItemLayout::text(std::string_view fixed) {
    m_parts.back().append(fixed);
    return *this;
}

ItemLayout& ItemLayout::value() {
    m_parts.emplace_back();
    return *this;
}

void appendItemView(PageStream& page, const ViewFrame& frame, const ItemLayout& layout, ItemForm form,
                    const std::function<void(ItemSink&)>& writeItems) {
    page.append(frame.opening);
    if (form == ItemForm::Data) {
        ItemData data(page, layout.parts());
        writeItems(data);
        data.finish();
        page.append(frame.more);
    } else {
        ItemMarkup markup(page, layout.parts());
        writeItems(markup);
    }
    page.append(frame.closing);
}
