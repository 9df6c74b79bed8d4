#include "model/level_labels.h"

#include <gtest/gtest.h>

// A line's level is a number per table: the empty label is always 0 and a label met again keeps
// its first number, so that a label is held once however many lines show it.
TEST(TableLabels, NumberEachDistinctLabelOnceWithTheEmptyLabelFirst) {
    TableLabels labels;
    EXPECT_EQ(labels.idOf(""), kUnlisted);
    const LevelId twelve = labels.idOf("★12");
    EXPECT_EQ(labels.idOf("sl3"), twelve + 1);
    EXPECT_EQ(labels.idOf("★12"), twelve);
    EXPECT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[twelve], "★12");
    EXPECT_EQ(labels[kUnlisted], "");
}
