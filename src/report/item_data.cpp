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

void appendIndex(PageStream& page, std::uint32_t index) {
    std::array<char, 8> digits{};
    auto first = digits.end();
    *--first = kIndexDigits[index % kIndexBase];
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

ItemData::ItemData(PageStream& page, const std::vector<std::string>& parts)
    : ItemSink(parts.size() - 1),
      m_page(page),
      m_valueStream([this](std::string_view bytes) { m_value.append(bytes); }, kValueCapacity),
      m_tables(parts.size() - 1) {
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
    if (slot > 0) keepValue(slot - 1);
    return m_valueStream;
}

void ItemData::closeItem() {
    keepValue(m_tables.size() - 1);
}

void ItemData::keepValue(std::size_t slot) {
    m_valueStream.flush();
    const std::uint32_t index = m_tables[slot].indexOf(m_value);
    m_value.clear();
    appendIndex(m_page, index);
}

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
