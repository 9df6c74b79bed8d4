/*
 * Streams a long view into a JSON script element, replacing each value by a short index into a
 * table of distinct texts. The constructor writes the fixed parts and leaves the "items" string
 * open; indices are then appended to it as values complete, and finish() closes it and writes the
 * tables. A value is gathered in m_value through m_valueStream and is filed only when the next
 * value or the end of the item is announced. A value whose key is already known skips this and has
 * its index written at once.
 */
#include "report/item_data.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

// Values are short texts: a time label, a title, a score.
constexpr std::size_t kValueCapacity = 4096;

// An index is written in base 32, most significant digit first: its last digit from the first
// half of these characters, every other digit from the second half. None needs escaping in JSON.
constexpr std::string_view kIndexDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
constexpr std::uint32_t kIndexBase = 32;

// An index needs no separator, since a digit from the first half ends it. Example: 40 is 1 * 32 +
// 8, so the last digit is '8' and the one before it is character 32 + 1, 'x', giving "x8". A
// 32-bit index takes at most seven digits, so the array of eight suffices.
void appendIndex(PageStream& page, std::uint32_t index) {
    std::array<char, 8> digits{};
    auto first = digits.end();
    *--first = kIndexDigits[index % kIndexBase];
    for (index /= kIndexBase; index > 0; index /= kIndexBase)
        *--first = kIndexDigits[kIndexBase + index % kIndexBase];
    page.appendPlain(std::string_view(first, static_cast<std::size_t>(digits.end() - first)));
}

constexpr std::array<char, 16> kHexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void appendUnicodeEscape(PageStream& page, unsigned char c) {
    const std::array<char, 6> escape{'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xf]};
    page.appendPlain(std::string_view(escape.data(), escape.size()));
}

std::string_view shortEscapeOf(char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return {};
    }
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count as
// below 0x20 and be escaped one by one.
bool needsUnicodeEscape(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || c == '<' || c == '>' || c == '&';
}

}  // namespace

void appendJsonString(PageStream& page, std::string_view text) {
    page.appendPlain("\"");
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view shortEscape = shortEscapeOf(text[i]);
        if (shortEscape.empty() && !needsUnicodeEscape(text[i])) continue;
        page.appendPlain(text.substr(plainStart, i - plainStart));
        if (shortEscape.empty()) {
            appendUnicodeEscape(page, static_cast<unsigned char>(text[i]));
        } else {
            page.appendPlain(shortEscape);
        }
        plainStart = i + 1;
    }
    page.appendPlain(text.substr(plainStart)).appendPlain("\"");
}

// `parts` must not be empty, as n + 1 parts surround n slots. The page must receive nothing but
// indices between here and finish(), because the "items" string stays open.
ItemData::ItemData(PageStream& page, const std::vector<std::string>& parts)
    : ItemSink(parts.size() - 1),
      m_page(page),
      m_valueStream([this](std::string_view bytes) { m_value.append(bytes); }, kValueCapacity),
      m_tables(parts.size() - 1),
      m_keys(parts.size() - 1) {
    m_page.append("<script type=\"application/json\" class=\"item-data\">{\"parts\":[");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) m_page.append(",");
        appendJsonString(m_page, parts[i]);
    }
    m_page.append("],\n\"digits\":");
    appendJsonString(m_page, kIndexDigits);
    m_page.append(",\n\"items\":\"");
}

PageStream& ItemData::valueStream(std::size_t slot) {
    keepOpenValue();
    m_openSlot = slot;
    return m_valueStream;
}

// The value before this one is filed first, so that indices reach the page in slot order. After a
// miss, nextValue() calls valueStream() for the same slot; no slot is open then, so the m_openKey
// set here survives until that value is filed.
bool ItemData::reuseValue(std::size_t slot, std::uint64_t key) {
    keepOpenValue();
    if (const std::optional<std::uint32_t> index = m_keys[slot].find(key)) {
        appendIndex(m_page, *index);
        return true;
    }
    m_openKey = key;
    return false;
}

void ItemData::closeItem() { keepOpenValue(); }

void ItemData::keepOpenValue() {
    if (!m_openSlot) return;
    // The stream buffers its bytes, so m_value is complete only after the flush.
    m_valueStream.flush();
    const std::uint32_t index = m_tables[*m_openSlot].indexOf(m_value);
    if (m_openKey) m_keys[*m_openSlot].keep(*m_openKey, index);
    m_value.clear();
    m_openSlot.reset();
    m_openKey.reset();
    appendIndex(m_page, index);
}

namespace {

constexpr std::size_t kFirstKeySlots = 64;

// `mask` must be a power of two minus one, which holds because tables start at 64 slots and
// double.
std::size_t slotOf(std::uint64_t key, std::size_t mask) noexcept {
    // Keys are small numbers and packed fields; a multiplication spreads them over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

std::optional<std::uint32_t> ItemData::KeyIndex::find(std::uint64_t key) const noexcept {
    if (m_slots.empty()) return std::nullopt;
    const std::size_t mask = m_slots.size() - 1;
    // Probes slot after slot, wrapping at the end. The loop ends because keep() leaves at least
    // half the slots free, and a free slot means the key is absent.
    for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        const Slot& entry = m_slots[slot];
        if (entry.numberPlusOne == 0) return std::nullopt;
        if (entry.key == key) return entry.numberPlusOne - 1;
    }
}

// Expects a key that find() did not find: a second keep() of the same key would take another slot.
// The first call makes the 64 slots, and the 33rd key doubles them, since 2 * 33 exceeds 64.
void ItemData::KeyIndex::keep(std::uint64_t key, std::uint32_t number) {
    // At most half the slots are taken, so runs of taken slots stay short.
    if (2 * (m_used + 1) > m_slots.size()) grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = slotOf(key, mask);
    while (m_slots[slot].numberPlusOne != 0) slot = (slot + 1) & mask;
    m_slots[slot] = {key, number + 1};
    ++m_used;
}

// After the swap `old` holds the former entries. Each is placed anew because its slot depends on
// the mask; m_used stays as it is.
void ItemData::KeyIndex::grow() {
    std::vector<Slot> old(std::max(kFirstKeySlots, 2 * m_slots.size()));
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& entry : old) {
        if (entry.numberPlusOne == 0) continue;
        std::size_t slot = slotOf(entry.key, mask);
        while (m_slots[slot].numberPlusOne != 0) slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}

// Call once, after the last endItem(), which has filed the last open value. A text's position in
// its table is the index that "items" refers to, so the order must be kept.
void ItemData::finish() {
    m_page.append("\",\n\"values\":[");
    for (std::size_t slot = 0; slot < m_tables.size(); ++slot) {
        m_page.append(slot == 0 ? "\n[" : ",\n[");
        const TextIndex& table = m_tables[slot];
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (i > 0) m_page.append(",");
            appendJsonString(m_page, table[i]);
        }
        m_page.append("]");
    }
    m_page.append("\n]}</script>\n");
}
