#pragma once

#include <cstddef>
#include <string>

// How often `fragment` stands in `text`, overlapping occurrences included.
inline std::size_t countOf(const std::string& text, const std::string& fragment) {
    std::size_t found = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++found;
    return found;
}
