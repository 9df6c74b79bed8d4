#include "os/windows/wide_text.h"

#include <climits>

#include <windows.h>

namespace os::windows {

namespace {

bool fitsInInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

}  // namespace

std::optional<std::wstring> wideFromCodePage(unsigned codePage, std::string_view text,
                                             Unconvertible unconvertible) {
    if (text.empty()) return std::wstring();
    if (!fitsInInt(text.size())) return std::nullopt;
    const DWORD flags = unconvertible == Unconvertible::Fail ? MB_ERR_INVALID_CHARS : 0;
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed) != needed)
        return std::nullopt;
    return wide;
}

std::optional<std::string> codePageFromWide(unsigned codePage, std::wstring_view wide,
                                            Unconvertible unconvertible) {
    if (wide.empty()) return std::string();
    if (!fitsInInt(wide.size())) return std::nullopt;
    // UTF-8 fails on an unpaired surrogate only when told to; another code page puts its default
    // character where a character has no form, and says so, and without WC_NO_BEST_FIT_CHARS it
    // would first write a look-alike ("e" for "é").
    const bool utf8 = codePage == CP_UTF8;
    const bool fail = unconvertible == Unconvertible::Fail;
    const DWORD flags = utf8 ? (fail ? WC_ERR_INVALID_CHARS : 0) : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const defaultUsed = utf8 ? nullptr : &usedDefault;
    const int length = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, defaultUsed);
    if (needed <= 0 || usedDefault) return std::nullopt;
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, text.data(), needed, nullptr,
                            defaultUsed) != needed ||
        usedDefault)
        return std::nullopt;
    return text;
}

}  // namespace os::windows
