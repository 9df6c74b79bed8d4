/*
 * Checks how long texts are cut for display, with limits counted in bytes of UTF-8, and how a
 * failing existence check is worded for the user.
 */
#include "base/display_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_checks.h"
#include "base/user_error.h"
#include "support/system_fixtures.h"
#include "support/working_folder.h"

TEST(ShortenLongLines, CutsOnlyLongLinesAndNeverInsideACharacter) {
    // The limit applies to each line by itself: 12 bytes in all, but no line over 5.
    EXPECT_EQ(shortenLongLines("short\nlines\n", 5), "short\nlines\n");
    EXPECT_EQ(shortenLongLines("abcdefgh\nxy", 5), "abcde…\nxy");
    // "曲" is three bytes: a cut after four bytes keeps one whole character.
    EXPECT_EQ(shortenLongLines("a曲曲", 5), "a曲…");
    const std::string huge(20 << 20, 'p');
    // The 3 is the size of the ellipsis in UTF-8, which comes on top of the limit.
    EXPECT_EQ(shortenLongLines("エラー\n" + huge).size(),
              std::string("エラー\n").size() + kMaxDisplayLineBytes + 3);
    EXPECT_EQ(std::string(UserError("見つかりません。\n" + huge).what()).size(),
              std::string("見つかりません。\n").size() + kMaxDisplayLineBytes + 3);
}

TEST(CutLongText, KeepsShortTextsAndCutsLongOnesAtACharacterBoundary) {
    EXPECT_EQ(cutLongText("曲名", 6), "曲名");
    // Twelve bytes with a limit of 8: the cut would fall inside the third character, so 6 bytes
    // remain.
    EXPECT_EQ(cutLongText("曲名です", 8), "曲名…");
    // Same cut, but a key gets no ellipsis.
    EXPECT_EQ(cutLongKey("曲名です", 8), "曲名");
    EXPECT_EQ(cutLongText(std::string(5000, 'x')).size(), kMaxOutsideTextBytes + 3);
}

TEST(ExistsOrThrow, AFailingTestSaysSoInJapaneseWithThePathAndTheSystemsReason) {
    if (const auto missing = missingFixture(SystemFixture::SymbolicLink)) GTEST_SKIP() << *missing;
    ScopedWorkingFolder folder;
    // A link to itself can never be resolved, so asking about a path through it fails instead of
    // answering "missing".
    std::filesystem::create_symlink("loop", "loop");
    EXPECT_FALSE(existsOrThrow("missing"));
    EXPECT_TRUE(existsOrThrow("."));
    try {
        existsOrThrow("loop/score.db");
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "ファイルまたはフォルダがあるかどうかを確認できませんでした。\nloop/score.db\n(" +
                      std::make_error_code(std::errc::too_many_symbolic_link_levels).message() + ")");
    }
}
