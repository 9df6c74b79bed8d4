#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

// Fewer hashes than this are looked up on one connection: another connection costs about as much
// as this many look-ups save.
inline constexpr std::size_t kFewestHashesPerPart = 2048;

// The texts of rows read on a thread of a look-up shared out side by side, kept in one block with
// their ends: the threads allocate from one heap, and a string per text would queue them on its
// lock for every row. The caller gives the block its room before the threads start and turns the
// texts into records afterwards.
class FoundTexts {
public:
    void reserve(std::size_t texts, std::size_t bytes);

    // Appends column `index` of the current row as columnText gives it; throws std::length_error
    // beyond 32 bits of text.
    void append(sqlite3_stmt* row, int index);

    std::string_view operator[](std::size_t text) const;

private:
    std::string m_block;
    std::vector<std::uint32_t> m_ends;
};
