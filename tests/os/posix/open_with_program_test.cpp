#include "os/open_with_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/working_folder.h"

namespace {

// PATH set to one folder while the object lives, then put back.
class ScopedPath {
public:
    explicit ScopedPath(const std::filesystem::path& folder) {
        if (const char* current = std::getenv("PATH")) m_previous = current;
        setenv("PATH", folder.c_str(), 1);
    }
    ~ScopedPath() {
        if (m_previous) {
            setenv("PATH", m_previous->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> m_previous;
};

}  // namespace

// The launcher found on PATH gets the file as its one argument (a relative name behind "./", so
// that a leading "-" is no option); its exit status says whether the file was opened.
TEST(PosixOpenWithProgram, TheLauncherOnThePathOpensTheFileAndItsStatusCounts) {
    const struct {
        const char* name;
        std::optional<std::string> launcherExit;  // no launcher on PATH when empty
        std::filesystem::path file;
        const char* argument;
        os::OpenResult result;
    } cases[] = {
        {"opened, relative name", "0", "-x.html", "./-x.html", {true, 0}},
        {"opened, absolute name", "0", "/tmp/ページ.html", "/tmp/ページ.html", {true, 0}},
        {"the launcher fails", "3", "page.html", "./page.html", {false, 3}},
        {"no launcher", std::nullopt, "page.html", "", {false, ENOENT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkingFolder folder;
        std::filesystem::create_directory("bin");
        if (c.launcherExit) {
            writeFileBytes("bin/xdg-open",
                           "#!/bin/sh\nprintf '%s' \"$@\" > argument.txt\nexit " + *c.launcherExit + "\n");
            std::filesystem::permissions("bin/xdg-open", std::filesystem::perms::owner_all);
        }
        const ScopedPath path(folder.path() / "bin");
        const os::OpenResult result = os::openWithAssociatedProgram(c.file);
        EXPECT_EQ(result.opened, c.result.opened);
        EXPECT_EQ(result.code, c.result.code);
        EXPECT_EQ(readFileBytes("argument.txt"), c.argument);
    }
}
