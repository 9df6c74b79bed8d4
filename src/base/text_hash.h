#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Hash containers of texts that a lookup by std::string_view (a database column read in place)
// finds without copying the text.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
