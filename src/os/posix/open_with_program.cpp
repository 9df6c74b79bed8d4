#include "os/open_with_program.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

// The first executable named `program` on PATH.
std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start);
        if (!candidate.empty()) {
            candidate += '/';
            candidate += program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

OpenResult openWithAssociatedProgram(const std::filesystem::path& file) {
    const std::string opener = findOnPath("xdg-open");
    if (opener.empty()) return {false, ENOENT};

    // The path is passed as one argument vector entry: no shell ever sees it. A relative path
    // starts with "./", so that a name beginning with "-" is not taken for an option.
    std::string fileText = file.is_relative() ? "./" + file.native() : file.native();
    char* argv[] = {const_cast<char*>(opener.c_str()), fileText.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, opener.c_str(), nullptr, nullptr, argv, environ);
    if (spawned != 0) return {false, spawned};
    int status = 0;
    if (waitpid(child, &status, 0) < 0) return {false, errno};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, 0};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace os
