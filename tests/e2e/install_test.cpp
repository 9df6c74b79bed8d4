/*
 * Installs the built program with CMake into a prefix inside the test's own working folder, then
 * checks the result from the outside: which files arrived, whether the installed binary starts
 * from there, and whether the desktop entry and icon hold what they should. Everything after the
 * install step depends on it having succeeded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/lampwright_process.h"
#include "support/working_folder.h"

namespace {

// Paths come back relative to `root`, so "<root>/bin/lampwright" becomes "bin/lampwright". The set
// makes the unspecified iteration order irrelevant; folders are left out, so an empty one goes
// unnoticed.
std::set<std::string> filesBelow(const std::filesystem::path& root) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).string());
    }
    return files;
}

}  // namespace

TEST(Install, PutsTheProgramAValidDesktopEntryItsIconAndMetainfoUnderThePrefix) {
    ScopedWorkingFolder folder;
    const std::filesystem::path prefix = folder.path() / "prefix";
    const RunResult install = runCommand(std::string("'") + CMAKE_COMMAND + "' --install '" +
                                         LAMPWRIGHT_BUILD_DIR + "' --prefix '" + prefix.string() + "'");
    // Fatal, because without an installed tree the folder walk below would throw on a missing
    // prefix.
    ASSERT_EQ(install.exitCode, 0) << install.terminal;

    // Compares the whole set, so an extra installed file fails as surely as a missing one; a newly
    // installed file must be added here.
    EXPECT_EQ(filesBelow(prefix),
              (std::set<std::string>{"bin/lampwright", "lib/lampwright/dialog/lampwright-dialog.so",
                                     "share/applications/lampwright.desktop",
                                     "share/icons/hicolor/scalable/apps/lampwright.svg",
                                     "share/metainfo/io.github.lampwright.Lampwright.metainfo.xml"}));
    const RunResult version = runCommand("'" + (prefix / "bin/lampwright").string() + "' --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.starts_with("lampwright ")) << version.output;
    // A run that may show a window loads the dialog from where the install put it; without
    // settings it then stops with that message, not with a missing module.
    const RunResult withQt =
        runCommand("QT_QPA_PLATFORM=offscreen '" + (prefix / "bin/lampwright").string() + "' -instant");
    EXPECT_EQ(withQt.exitCode, 1);
    EXPECT_TRUE(contains(withQt.terminal, "settings.cfg")) << withQt.terminal;

    const std::filesystem::path entry = prefix / "share/applications/lampwright.desktop";
    // desktop-file-validate (Debian's desktop-file-utils) prints nothing for a clean entry.
    const RunResult validate = runCommand("desktop-file-validate '" + entry.string() + "'");
    EXPECT_EQ(validate.exitCode, 0) << "desktop-file-validate missing? run scripts/install-deps.sh\n"
                                    << validate.terminal;
    EXPECT_EQ(validate.output + validate.terminal, "");
    const std::string text = readFileBytes(entry);
    // The newlines on both sides make each text match a whole line, not part of a longer key or
    // value.
    for (const char* line : {"\nName=Lampwright 更新記録\n", "\nIcon=lampwright\n", "\nCategories=Game;\n"}) {
        EXPECT_TRUE(contains(text, line)) << line;
    }
    EXPECT_TRUE(
        contains(readFileBytes(prefix / "share/icons/hicolor/scalable/apps/lampwright.svg"), "<svg "));
}
