#include "base/text_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

TEST(TextIndex, NumbersEachDistinctTextOnceInTheOrderTheyCame) {
    using namespace std::string_literals;
    // Short texts are told apart by their bytes and length alone, so texts that differ only in a
    // trailing zero byte, or at the last byte that fits, must stay apart; long ones by their text.
    const std::vector<std::string> texts = {"",
                                            "a",
                                            "a\0"s,
                                            "12:34",
                                            "0123456789abcdef",
                                            "0123456789abcdeg",
                                            "0123456789abcdef0",
                                            std::string(64, 'f'),
                                            std::string(63, 'f') + "e"};
    TextIndex index;
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(index.indexOf(texts[i]), i) << i;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(index.indexOf(texts[i]), i) << i;
        EXPECT_EQ(index[i], texts[i]) << i;
    }
    EXPECT_EQ(index.size(), texts.size());
    // A view without data (an empty column) is the empty text.
    EXPECT_EQ(index.indexOf(std::string_view()), 0u);
}

TEST(TextIndex, KeepsItsNumbersAsItGrows) {
    TextIndex index;
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(index.indexOf(std::to_string(i * 7919)), static_cast<std::uint32_t>(i));
    for (int i = 0; i < 20000; i += 997) EXPECT_EQ(index.indexOf(std::to_string(i * 7919)), static_cast<std::uint32_t>(i));
    EXPECT_EQ(index.indexOf("new"), 20000u);
}
