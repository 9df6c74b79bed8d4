/*
 * Packs texts end to end in one block and cuts them out again by the end noted after each append.
 */
#include "sources/found_texts.h"

#include <limits>
#include <stdexcept>

#include "sources/sqlite_handle.h"

void FoundTexts::reserve(std::size_t texts, std::size_t bytes) {
    m_ends.reserve(texts);
    m_block.reserve(bytes);
}

void FoundTexts::append(sqlite3_stmt* row, int index) {
    appendColumnText(m_block, row, index);
    if (m_block.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("found texts");
    m_ends.push_back(static_cast<std::uint32_t>(m_block.size()));
}

std::string_view FoundTexts::operator[](std::size_t text) const {
    // A text starts where the one before ended: after "ab" and "cde" the ends are 2 and 5, so text
    // 1 is bytes 2 to 4.
    const std::size_t start = text == 0 ? 0 : m_ends[text - 1];
    return std::string_view(m_block).substr(start, m_ends[text] - start);
}
