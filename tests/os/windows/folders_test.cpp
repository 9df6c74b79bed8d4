#include "os/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// The profile USERPROFILE names, as the user's own programs see it.
TEST(WindowsFolders, TheHomeFolderIsTheUsersProfile) {
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    ASSERT_NE(profile, nullptr);
    const std::optional<std::filesystem::path> home = os::homeFolder();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->native(), profile);
}
