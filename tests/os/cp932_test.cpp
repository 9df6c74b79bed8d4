/*
 * Checks the conversion between CP932 and UTF-8 in both directions. One table holds text with a
 * form on both sides, the other two hold text that must fail in one direction.
 */
#include "os/cp932.h"

#include <gtest/gtest.h>

namespace {

struct Cp932Case {
    const char* name;
    std::string_view cp932;
    std::string_view utf8;
};

// Where CP932 differs from plain Shift_JIS (the tilde, the minus, the circled digits of its NEC
// rows, the backslash at 0x5C) a conversion by the wrong table shows.
constexpr Cp932Case kRoundTrips[] = {
    {"kanji", "\x93\xEF\x88\xD5\x93\x78\x95\x5C", "難易度表"},
    {"half-width katakana", "\xB1\xB2\xB3", "ｱｲｳ"},
    {"full-width tilde", "\x81\x60", "～"},
    {"full-width minus", "\x81\x7C", "－"},
    {"circled digit", "\x87\x40", "①"},
    {"backslash, not yen", "C:\\", "C:\\"},
    {"mixed with ASCII",
     "\x81\x9A"
     "12 \x95\x5C",
     "★12 表"},
    {"empty", "", ""},
};

struct FailureCase {
    const char* name;
    std::string_view input;
};

// Two rows put a good kanji before the bad byte: the result must then have no value, not the part
// converted so far.
constexpr FailureCase kCp932WithoutUtf8[] = {
    {"a byte without a character", "\xA0"},
    {"a byte without a character after text", "\x93\xEF\x80"},
    {"a lead byte cut off at the end", "\x93\xEF\x81"},
    {"a lead byte before a byte that cannot follow it", "\x81\x20"},
};

constexpr FailureCase kUtf8WithoutCp932[] = {
    {"an emoji", "🎵"},
    {"a character after text that has a form", "表\u00E9"},
};

}  // namespace

// Both directions are compared with written-out bytes, so two wrong conversions that cancel each
// other still show. The kanji row ends in 0x5C as a second byte, which must not be read as a
// backslash. The empty row must give empty text, not a failure.
TEST(Cp932, JapaneseTextRoundTripsThroughUtf8) {
    for (const Cp932Case& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::utf8FromCp932(c.cp932), std::string(c.utf8));
        EXPECT_EQ(os::cp932FromUtf8(c.utf8), std::string(c.cp932));
    }
}

TEST(Cp932, AnythingWithoutAFormOnTheOtherSideFailsTheWholeText) {
    for (const FailureCase& c : kCp932WithoutUtf8) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(os::utf8FromCp932(c.input));
    }
    for (const FailureCase& c : kUtf8WithoutCp932) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(os::cp932FromUtf8(c.input));
    }
}
