#include "os/utf8_path.h"

namespace os {

// A POSIX path is bytes, taken as they are both ways.
std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return path.native();
}

}  // namespace os
