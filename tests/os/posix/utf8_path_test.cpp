#include "os/utf8_path.h"

#include <gtest/gtest.h>

// A POSIX file name is bytes: one that is not valid UTF-8 (an old CP932 name, say) still names
// its file, so the bytes pass through unchanged both ways.
TEST(PosixUtf8Path, BytesThatAreNotUtf8PassUnchanged) {
    const std::string bytes = "\x93\xEF\x88\xD5/a\xFF";
    EXPECT_EQ(os::pathFromUtf8(bytes).native(), bytes);
    EXPECT_EQ(os::utf8FromPath(std::filesystem::path(bytes)), bytes);
}
