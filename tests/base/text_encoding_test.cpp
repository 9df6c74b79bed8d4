/*
 * Checks conversion between CP932 and UTF-8 in both directions, and the ways bad bytes are
 * handled: the strict converters return no value, utf8Lossy substitutes U+FFFD, and toDisplayText
 * tries CP932 before giving up with an empty text.
 */
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include "base/warnings.h"

namespace {

// "難易度表" in CP932.
const std::string kCp932Table = "\x93\xEF\x88\xD5\x93\x78\x95\x5C";

}  // namespace

TEST(TextEncoding, Cp932RoundTripsThroughUtf8) {
    EXPECT_EQ(cp932ToUtf8(kCp932Table).value(), "難易度表");
    EXPECT_EQ(utf8ToCp932("難易度表").value(), kCp932Table);
    EXPECT_EQ(cp932ToUtf8(utf8ToCp932("★12 表").value()).value(), "★12 表");
}

TEST(TextEncoding, InvalidInputIsReportedNotGuessed) {
    // The first entry is a two-byte lead followed by 0x28, which is no continuation byte.
    const std::string_view invalidUtf8[] = {
        "\xC3\x28",
        "\xED\xA0\x80",  // a surrogate encoded in UTF-8
        "\xC0\xAF",      // overlong "/"
    };
    for (const std::string_view invalid : invalidUtf8) {
        EXPECT_FALSE(isValidUtf8(invalid));
        EXPECT_FALSE(utf8ToCp932(invalid));
    }
    EXPECT_FALSE(cp932ToUtf8("\x81"));  // lead byte cut off
    EXPECT_FALSE(utf8ToCp932("🎵"));     // no CP932 form
    EXPECT_TRUE(isValidUtf8("日本語 ascii 🎵"));
}

TEST(TextEncoding, LossyUtf8ReplacesOnlyTheBadBytes) {
    // The literal is split because b is a hex digit and would otherwise join the \xFF escape.
    EXPECT_EQ(utf8Lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf8Lossy("日本"), "日本");
}

TEST(DisplayText, FallsBackToCp932ThenToEmpty) {
    EXPECT_EQ(toDisplayText(nullptr), "");
    EXPECT_EQ(toDisplayText("C:\\ユーザー\\譜面"), "C:\\ユーザー\\譜面");
    // 0x93 cannot start a UTF-8 sequence, so these bytes reach the CP932 attempt.
    EXPECT_EQ(toDisplayText(kCp932Table), "難易度表");
    EXPECT_EQ(toDisplayText(std::string("\x81")), "");
}

TEST(TextEncoding, TrimsUnicodeSpaceButKeepsInvalidBytes) {
    EXPECT_EQ(trimUnicodeSpace("\u3000 \t記録\u00A0\u2003"), "記録");
    EXPECT_EQ(trimUnicodeSpace(" \xFF "), "\xFF");
    EXPECT_EQ(trimUnicodeSpace(" \u3000 "), "");
    EXPECT_EQ(validSequenceLength(""), 0u);
}
