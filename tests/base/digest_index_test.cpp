/*
 * Checks that DigestIndex gives texts consecutive numbers from 0 and finds them again regardless
 * of letter case.
 */
#include "base/digest_index.h"

#include <string>

#include <gtest/gtest.h>

TEST(DigestIndex, NumbersTextsInTheOrderAddedAndFindsThemInEitherCase) {
    DigestIndex index;
    EXPECT_EQ(index.find("abc"), DigestIndex::kMissing);
    EXPECT_EQ(index.add("0123456789ABCDEF0123456789abcdef"), 0U);
    EXPECT_EQ(index.add(""), 1U);
    // The first text in other case: it gets its old number 0 back and the size stays 2.
    EXPECT_EQ(index.add("0123456789abcdef0123456789ABCDEF"), 0U);
    EXPECT_EQ(index.size(), 2U);
    EXPECT_EQ(index.text(0), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(index.find("0123456789ABCDEF0123456789ABCDEF"), 0U);
    EXPECT_EQ(index.find(""), 1U);
    // Bytes that differ from a letter only where its case bit is are not that letter.
    EXPECT_EQ(index.find("0123456789abcdef0123456789abcde\x06"), DigestIndex::kMissing);
    // One character short of the stored text; a prefix is no match.
    EXPECT_EQ(index.find("0123456789abcdef0123456789abcde"), DigestIndex::kMissing);
}

TEST(DigestIndex, KeepsEveryTextAsItGrows) {
    DigestIndex index;
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(index.add(std::to_string(i) + "f00d"), static_cast<std::uint32_t>(i));
    // Looked up only after all 5000 were added, so numbers given early must survive the growth.
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(index.find(std::to_string(i) + "F00D"), static_cast<std::uint32_t>(i));
    EXPECT_EQ(index.find("5000f00d"), DigestIndex::kMissing);
}
