/*
 * Converts UTF-8 text to paths and back and expects the same text, first through a file made on
 * disk and then for bare strings.
 */
#include "os/utf8_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/path_text.h"
#include "support/working_folder.h"

TEST(Utf8Path, AJapaneseNameNamesTheSameFileBothWays) {
    ScopedWorkingFolder folder;
    const std::filesystem::path created = os::pathFromUtf8("難易度表/★12 譜面.bmt");
    std::filesystem::create_directory(created.parent_path());
    writeFileBytes(created, "table");
    // The name is taken from the folder listing rather than from `created`, so the text the file
    // system hands back is what gets converted.
    const std::filesystem::directory_iterator entries(os::pathFromUtf8("難易度表"));
    ASSERT_NE(entries, std::filesystem::directory_iterator());
    const std::filesystem::path found = entries->path();
    EXPECT_EQ(os::utf8FromPath(found.filename()), "★12 譜面.bmt");
    EXPECT_EQ(withSlashes(os::utf8FromPath(found)), "難易度表/★12 譜面.bmt");
    EXPECT_EQ(readFileBytes(found), "table");
}

TEST(Utf8Path, TextRoundTripsThroughAPath) {
    for (const char* text :
         {"", "latest.html", "C:/Users/プレイヤー/beatoraja", "../曲 フォルダ/", "表 (②)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(os::utf8FromPath(os::pathFromUtf8(text)), text);
    }
}
