/*
 * Encodes numbers and length-prefixed texts by appending to a caller's string, and decodes them by
 * consuming the front of a view, so reads must follow the order of the writes.
 */
#include "base/byte_record.h"

void appendNumber(std::string& bytes, std::uint64_t value) {
    // Lowest byte first on any machine: 258 becomes 02 01 and six zero bytes.
    for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

void appendText(std::string& bytes, std::string_view text) {
    appendNumber(bytes, text.size());
    bytes += text;
}

std::optional<std::uint64_t> ByteReader::number() {
    if (m_rest.size() < 8) return std::nullopt;
    std::uint64_t value = 0;
    for (int index = 7; index >= 0; --index) value = (value << 8) | static_cast<unsigned char>(m_rest[index]);
    m_rest.remove_prefix(8);
    return value;
}

std::optional<std::string> ByteReader::text() {
    const std::optional<std::uint64_t> size = number();
    // The length is already consumed when this fails, so a reader cannot retry from the same
    // place.
    if (!size || *size > m_rest.size()) return std::nullopt;
    std::string value(m_rest.substr(0, static_cast<std::size_t>(*size)));
    m_rest.remove_prefix(static_cast<std::size_t>(*size));
    return value;
}

std::optional<std::uint64_t> ByteReader::count(std::uint64_t smallestItem) {
    const std::optional<std::uint64_t> value = number();
    // Dividing avoids the overflow that multiplying a huge count could cause; `smallestItem` must
    // not be zero. With 20 bytes left and items of 8, a count of 2 passes and 3 fails.
    if (!value || *value > m_rest.size() / smallestItem) return std::nullopt;
    return value;
}
