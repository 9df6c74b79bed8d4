#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The program's own cache files: little-endian 8-byte numbers and texts prefixed with their
// length in bytes.

void appendNumber(std::string& bytes, std::uint64_t value);
void appendText(std::string& bytes, std::string_view text);

// Reads such numbers and texts back from bytes held in memory. Any read that would reach past
// the end gives nullopt, so a damaged file can never make it allocate more than the file holds.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_rest(bytes) {}

    std::optional<std::uint64_t> number();
    std::optional<std::string> text();
    // A count of items, each at least `smallestItem` bytes long, that the rest can hold.
    std::optional<std::uint64_t> count(std::uint64_t smallestItem);
    bool atEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};
