#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/page_stream.h"

// A view of the page (a timeline, a list section) as items of one shared layout, written as
// markup or, when long, as data that the page script draws as the reader goes.

// The element around a view's items: the opening goes before the first item, the closing after
// the last, and a view without items is left out. A view written as data ends in `more`, the
// element before which the page script draws the items, one that may stand among the items.
struct ViewFrame {
    std::string_view opening;
    std::string_view closing;
    std::string_view more = "<div class=\"items-more\"></div>\n";
};

// Up to this many items a view is written as markup. A longer view goes into the page as data
// that the page script draws in chunks of the same markup as the reader scrolls: browsers take
// about half a second per thousand timeline items to lay a view out when it is first shown.
inline constexpr std::size_t kLargestMarkupView = 1500;

enum class ItemForm { Markup, Data };

inline ItemForm itemFormFor(std::size_t itemCount) {
    return itemCount > kLargestMarkupView ? ItemForm::Data : ItemForm::Markup;
}

// Where a view's items go, value by value: straight into the page as markup, or gathered as data.
// An item must get exactly one value per slot of the view's layout: one more or one fewer would
// shift every later value into the wrong place of the markup. The sink counts them and refuses
// an item that does not fit: an assert stops debug builds on the spot, and every build throws
// std::logic_error rather than write on.
class ItemSink {
public:
    ItemSink(const ItemSink&) = delete;
    ItemSink& operator=(const ItemSink&) = delete;
    virtual ~ItemSink() = default;

    // The stream that takes the item's next value: everything appended up to the next call, or
    // to endItem(), is that value.
    PageStream& nextValue() {
        if (m_written == m_valueCount) refuseValueCount(m_written + 1);
        return valueStream(m_written++);
    }
    // The same for a value that `key` stands for: items whose values have equal keys have equal
    // values. Nullptr when the sink reuses the value it keeps under the key, which is then that
    // value; a value written to the stream returned is kept under the key.
    PageStream* nextValue(std::uint64_t key) {
        if (m_written == m_valueCount) refuseValueCount(m_written + 1);
        const std::size_t slot = m_written++;
        if (reuseValue(slot, key)) return nullptr;
        return &valueStream(slot);
    }
    void endItem() {
        if (m_written != m_valueCount) refuseValueCount(m_written);
        closeItem();
        m_written = 0;
    }

protected:
    explicit ItemSink(std::size_t valueCount) : m_valueCount(valueCount) {}

    // The stream for the item's value in `slot`; the values before it are complete.
    virtual PageStream& valueStream(std::size_t slot) = 0;
    // True when the value in `slot` is the one kept under `key`, which the sink then took as the
    // item's value; false when it is to be written (valueStream) and kept under `key`. A sink that
    // writes every value in full keeps none.
    virtual bool reuseValue(std::size_t /*slot*/, std::uint64_t /*key*/) { return false; }
    // Ends an item whose values are all written.
    virtual void closeItem() = 0;

private:
    [[noreturn]] void refuseValueCount(std::size_t count) const;

    const std::size_t m_valueCount;
    std::size_t m_written = 0;
};

// One kind of item, defined once: the markup all items of a view share, fixed parts around value
// slots in the order parts[0], value 0, parts[1], ..., value n-1, parts[n], and with each slot
// the function that writes its value. A slot and its writer are added by one call, and options
// that leave a value out leave out both, so the markup and the values cannot fall out of step.
template <typename Item>
class ItemLayout {
public:
    // Writes the value of one slot for `item`. A plain function: long views write millions.
    using WriteValue = void (*)(PageStream& value, const Item& item);
    // What a slot's value for `item` depends on, as a number that stands for the value: equal
    // numbers mean equal values. Nullopt for an item whose value is written as it comes. Long
    // views repeat few values, and a value found by its number is neither written nor compared.
    using ValueKey = std::optional<std::uint64_t> (*)(const Item& item);

    ItemLayout& text(std::string_view fixed) {
        m_parts.back().append(fixed);
        return *this;
    }
    ItemLayout& value(WriteValue writeValue, ValueKey valueKey = nullptr) {
        m_parts.emplace_back();
        m_writers.push_back({writeValue, valueKey});
        return *this;
    }
    const std::vector<std::string>& parts() const { return m_parts; }

    // The values of `item`, slot after slot, and its end.
    void write(ItemSink& sink, const Item& item) const {
        for (const Writer& writer : m_writers) {
            const std::optional<std::uint64_t> key = writer.key != nullptr ? writer.key(item) : std::nullopt;
            if (!key) {
                writer.write(sink.nextValue(), item);
            } else if (PageStream* value = sink.nextValue(*key)) {
                writer.write(*value, item);
            }
        }
        sink.endItem();
    }

private:
    struct Writer {
        WriteValue write;
        ValueKey key;
    };

    std::vector<std::string> m_parts{std::string()};
    std::vector<Writer> m_writers;
};

// One view inside `frame`, its items in `form`; `writeItems` writes them into the sink it is given.
// `parts` are the fixed parts of the items' layout (ItemLayout::parts).
void appendItemView(PageStream& page, const ViewFrame& frame, const std::vector<std::string>& parts,
                    ItemForm form, const std::function<void(ItemSink&)>& writeItems);
