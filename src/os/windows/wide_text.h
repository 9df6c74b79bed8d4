#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text between a code page of Windows and its own UTF-16, for the implementation of os/ alone.
namespace os::windows {

// What a conversion does with what has no form on the other side.
enum class Unconvertible {
    Fail,     // the whole conversion fails
    Replace,  // it becomes U+FFFD (UTF-8 and UTF-16 only)
};

// `text`, in `codePage`, as UTF-16; nullopt when a byte sequence has no character there and
// `unconvertible` is Fail.
std::optional<std::wstring> wideFromCodePage(unsigned codePage, std::string_view text,
                                             Unconvertible unconvertible = Unconvertible::Fail);

// `wide` in `codePage`; nullopt when a character has no exact form there and `unconvertible` is
// Fail.
std::optional<std::string> codePageFromWide(unsigned codePage, std::wstring_view wide,
                                            Unconvertible unconvertible = Unconvertible::Fail);

}  // namespace os::windows
