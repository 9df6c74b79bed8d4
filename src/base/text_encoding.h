#pragma once

#include <optional>
#include <string>
#include <string_view>

// Checks of the program's UTF-8 text and its conversions to and from CP932, the ANSI code page of
// the Japanese systems whose settings files we read back. Every conversion reports failure with
// nullopt.

bool isValidUtf8(std::string_view text);

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is invalid (overlong
// forms, surrogates and code points above U+10FFFF included) or empty.
std::size_t validSequenceLength(std::string_view text);

std::optional<std::string> cp932ToUtf8(std::string_view cp932);
std::optional<std::string> utf8ToCp932(std::string_view utf8);

// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string utf8Lossy(std::string_view text);

// `text` with the ASCII capitals A-Z made small; every other byte, UTF-8 included, unchanged.
std::string asciiLower(std::string text);

// `text` without the white space at both ends, by the Unicode notion of white space (blanks,
// tabs, line breaks, the ideographic space U+3000 and the other Unicode spaces).
std::string trimUnicodeSpace(std::string_view text);
