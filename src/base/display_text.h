#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest line a message box or a stopping error shows; a path or text from outside may be
// megabytes long (a pasted file's content as the player folder, say).
inline constexpr std::size_t kMaxDisplayLineBytes = 1000;

// `text` with every line longer than `maxLineBytes` cut, at a UTF-8 character boundary, and
// marked with "…"; shorter lines are kept as they are.
std::string shortenLongLines(std::string_view text, std::size_t maxLineBytes = kMaxDisplayLineBytes);

// Texts read from the player's files and tables (titles, artists, level texts, table names) are
// kept to this many bytes: a title of megabytes would be repeated in every view of a page.
inline constexpr std::size_t kMaxOutsideTextBytes = 1000;

// What marks a text that was cut.
inline constexpr std::string_view kLongTextMark = "…";

// `text` itself when it is within `maxBytes`; otherwise its longest prefix within `maxBytes` that
// does not split a UTF-8 character, marked with kLongTextMark.
std::string cutLongText(std::string_view text, std::size_t maxBytes = kMaxOutsideTextBytes);

// The same prefix without the mark, for keys such as hashes that are compared, not shown.
std::string_view cutLongKey(std::string_view text, std::size_t maxBytes = kMaxOutsideTextBytes);
