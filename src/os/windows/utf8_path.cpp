#include "os/utf8_path.h"

#include "os/windows/wide_text.h"

namespace os {

namespace {

constexpr unsigned kUtf8 = 65001;

}  // namespace

// Windows names files in UTF-16. A text that is not valid UTF-8 could name no file this program
// made from its texts, and a name with an unpaired surrogate (NTFS allows one) has no UTF-8
// form: each unconvertible part becomes U+FFFD rather than failing the whole.
std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return windows::wideFromCodePage(kUtf8, utf8, windows::Unconvertible::Replace).value_or(std::wstring());
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return windows::codePageFromWide(kUtf8, path.native(), windows::Unconvertible::Replace)
        .value_or(std::string());
}

}  // namespace os
