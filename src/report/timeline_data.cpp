/*
 * Streams a long view's items as JSON inside a script element. The constructor writes the head and
 * leaves the "items" string open; each value is then collected in one shared buffer, swapped for
 * its index in the table of its slot, and that index goes straight to the page. For every item,
 * call nextValue before each value and endItem after the last; finish comes once, after all items,
 * since it closes the string and writes the tables.
 */
#include "report/timeline_data.h"

#include <array>

namespace {

// Values are short texts: a time label, a title, a score.
constexpr std::size_t kValueCapacity = 4096;

// An index is written in base 32, most significant digit first: its last digit from the first
// half of these characters, every other digit from the second half. None needs escaping in JSON.
constexpr std::string_view kIndexDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
constexpr std::uint32_t kIndexBase = 32;

// Fills the buffer from the back, as the lowest digit comes out first. Index 8 gives "8" and 40
// gives "x8": 40 % 32 is 8, then 1 picks character 33. A 32-bit index needs at most seven digits.
void appendIndex(PageStream& page, std::uint32_t index) {
    std::array<char, 8> digits{};
    auto first = digits.end();
    *--first = kIndexDigits[index % kIndexBase];
    // Leading digits use the other half of the characters, so a reader sees where each index ends
    // and no separator is needed.
    for (index /= kIndexBase; index > 0; index /= kIndexBase)
        *--first = kIndexDigits[kIndexBase + index % kIndexBase];
    page.append(std::string_view(first, static_cast<std::size_t>(digits.end() - first)));
}

constexpr std::array<char, 16> kHexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void appendUnicodeEscape(PageStream& page, unsigned char c) {
    const std::array<char, 6> escape{'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xf]};
    page.append(std::string_view(escape.data(), escape.size()));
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

bool needsUnicodeEscape(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || c == '<' || c == '>' || c == '&';
}

}  // namespace

void appendJsonString(PageStream& page, std::string_view text) {
    page.append("\"");
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view shortEscape = shortEscapeOf(text[i]);
        if (shortEscape.empty() && !needsUnicodeEscape(text[i])) continue;
        page.append(text.substr(plainStart, i - plainStart));
        if (shortEscape.empty()) {
            appendUnicodeEscape(page, static_cast<unsigned char>(text[i]));
        } else {
            page.append(shortEscape);
        }
        plainStart = i + 1;
    }
    page.append(text.substr(plainStart)).append("\"");
}

// Values stand between the fixed parts, so n values need n + 1 parts and `parts` must not be
// empty. The value stream's callback holds `this`, so the object must stay where it was built.
TimelineData::TimelineData(PageStream& page, const std::vector<std::string>& parts)
    : m_page(page),
      m_valueCount(parts.size() - 1),
      m_valueStream([this](std::string_view bytes) { m_value.append(bytes); }, kValueCapacity),
      m_indices(m_valueCount),
      m_tables(m_valueCount) {
    m_page.append("<script type=\"application/json\" class=\"timeline-data\">{\"parts\":[");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) m_page.append(",");
        appendJsonString(m_page, parts[i]);
    }
    m_page.append("],\n\"digits\":");
    appendJsonString(m_page, kIndexDigits);
    m_page.append(",\n\"items\":\"");
}

PageStream& TimelineData::nextValue() {
    // The previous value is complete only once the next is asked for; m_next is 0 while the item
    // has none.
    if (m_next > 0) keepValue();
    ++m_next;
    return m_valueStream;
}

void TimelineData::endItem() {
    keepValue();
    m_next = 0;
}

// Needs a value begun by nextValue, since the slot is m_next - 1.
void TimelineData::keepValue() {
    // Bytes still buffered in the stream must reach m_value before it serves as the key.
    m_valueStream.flush();
    const std::size_t slot = m_next - 1;
    std::vector<const std::string*>& table = m_tables[slot];
    // The table's size is the next free index, used only if the text is new: "A", "B", "A" in one
    // slot give 0, 1, 0.
    const auto [entry, added] =
        m_indices[slot].try_emplace(m_value, static_cast<std::uint32_t>(table.size()));
    // Pointers to the map's keys stay valid when it grows, so the table needs no second copy of
    // the text.
    if (added) table.push_back(&entry->first);
    m_value.clear();
    appendIndex(m_page, entry->second);
}

void TimelineData::finish() {
    m_page.append("\",\n\"values\":[");
    for (std::size_t slot = 0; slot < m_tables.size(); ++slot) {
        m_page.append(slot == 0 ? "\n[" : ",\n[");
        const std::vector<const std::string*>& table = m_tables[slot];
        // Table order is index order, so an entry's position is the number "items" refers to.
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (i > 0) m_page.append(",");
            appendJsonString(m_page, *table[i]);
        }
        m_page.append("]");
    }
    m_page.append("\n]}</script>\n");
}
