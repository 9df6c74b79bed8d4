/*
 * Locates the running executable through /proc and the home folder through the environment, and
 * creates uniquely named private folders.
 */
#include "os/folders.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace os {

std::filesystem::path executablePath() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

std::optional<std::filesystem::path> homeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    return std::filesystem::path(home);
}

std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix,
                                          std::error_code& error) {
    // mkdtemp replaces the Xs and creates the folder with mode 0700.
    std::string folder = (parent / prefix).native();
    // mkdtemp needs the six Xs at the very end and writes into the string itself: "/tmp" and
    // "run-" give "/tmp/run-XXXXXX" before the call.
    folder += "XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        error = {errno, std::system_category()};
        return {};
    }
    return folder;
}

}  // namespace os
