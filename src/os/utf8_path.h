#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// The path a UTF-8 text names. The text is read as UTF-8 on every system (on Windows a path made
// from a plain std::string would be read in the ANSI code page instead); on POSIX systems the
// bytes are kept as they are, invalid sequences included, on Windows each invalid sequence
// becomes U+FFFD.
std::filesystem::path pathFromUtf8(std::string_view utf8);

// The path's name as UTF-8 text, the form SQLite, the log and the pages take; on POSIX systems
// the path's bytes as they are, on Windows with U+FFFD for each unpaired surrogate.
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace os
