#include "os/cp932.h"

#include <algorithm>

#include "os/windows/wide_text.h"

namespace os {

namespace {

// Code page 932 whatever the system's own ANSI code page is, so that settings files move between
// machines.
constexpr unsigned kCp932 = 932;
constexpr unsigned kUtf8 = 65001;

// Windows' table of code page 932 also gives the bytes 0x80, 0xA0 and 0xFD to 0xFF characters
// (U+0080 and private-use ones) that CP932 as other systems know it lacks; they count as having no
// form, so that a text converts alike everywhere.
bool outsideCp932(wchar_t character) {
    return character == 0x80 || (character >= 0xF8F0 && character <= 0xF8F3);
}

bool allInCp932(const std::wstring& wide) {
    return std::none_of(wide.begin(), wide.end(), outsideCp932);
}

}  // namespace

std::optional<std::string> utf8FromCp932(std::string_view cp932) {
    const std::optional<std::wstring> wide = windows::wideFromCodePage(kCp932, cp932);
    if (!wide || !allInCp932(*wide)) return std::nullopt;
    return windows::codePageFromWide(kUtf8, *wide);
}

std::optional<std::string> cp932FromUtf8(std::string_view utf8) {
    const std::optional<std::wstring> wide = windows::wideFromCodePage(kUtf8, utf8);
    if (!wide || !allInCp932(*wide)) return std::nullopt;
    return windows::codePageFromWide(kCp932, *wide);
}

}  // namespace os
