#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace os {

// The executable the running program was started from; empty when the system cannot tell.
std::filesystem::path executablePath();

// The user's home folder; nullopt when the system names none.
std::optional<std::filesystem::path> homeFolder();

// Creates a new folder inside `parent` that only the user may enter, named `prefix` followed by
// characters that make the name unique, and returns its path; empty with `error` when that fails.
// The caller removes it.
std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix,
                                          std::error_code& error);

}  // namespace os
