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
