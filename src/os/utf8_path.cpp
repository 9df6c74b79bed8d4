#include "os/utf8_path.h"

namespace os {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    // char8_t is what tells the path that the bytes are UTF-8.
    const std::u8string_view text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
    return std::filesystem::path(text);
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace os
