#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// Conversions between UTF-8 and CP932, the ANSI code page of Japanese Windows, by the system's
// own tables. Any sequence without a form on the other side, or cut off at the end, fails the
// whole conversion with nullopt.
std::optional<std::string> utf8FromCp932(std::string_view cp932);
std::optional<std::string> cp932FromUtf8(std::string_view utf8);

}  // namespace os
