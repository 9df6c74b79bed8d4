#include "os/utf8_path.h"

#include <gtest/gtest.h>

#include <string>

// A Windows file name is UTF-16: what has no form on the other side becomes U+FFFD, and nothing
// fails.
TEST(WindowsUtf8Path, WhatHasNoFormOnTheOtherSideBecomesTheReplacementCharacter) {
    EXPECT_EQ(os::pathFromUtf8("\x93\xEF.bmt").native(), L"\uFFFD\uFFFD.bmt");
    EXPECT_EQ(os::pathFromUtf8("表").native(), L"\u8868");
    const std::wstring unpaired{L'a', static_cast<wchar_t>(0xD800), L'b'};
    EXPECT_EQ(os::utf8FromPath(std::filesystem::path(unpaired)), "a\uFFFDb");
}
