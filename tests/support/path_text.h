#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/utf8_path.h"
#include "tables/difficulty_table.h"

// `text` with each of the system's own path separators written as "/" (Windows joins the parts
// of a path with "\"): one expectation then holds, on every system, for the texts of the paths
// the program joined.
inline std::string withSlashes(std::string text) {
    std::replace(text.begin(), text.end(), static_cast<char>(std::filesystem::path::preferred_separator),
                 '/');
    return text;
}

// The tables with their paths written as withSlashes writes them.
inline std::vector<DifficultyTable> withSlashes(std::vector<DifficultyTable> tables) {
    for (DifficultyTable& table : tables) table.path = withSlashes(table.path);
    return tables;
}

// The path's text as the contents of a JSON string: a backslash (Windows' separator) escaped.
inline std::string jsonStringOf(const std::filesystem::path& path) {
    std::string escaped;
    for (const char c : os::utf8FromPath(path)) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}
