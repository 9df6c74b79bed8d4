#include "base/display_text.h"

#include <algorithm>

namespace {

// The end of the longest prefix of `line` within `limit` bytes that does not split a UTF-8
// sequence: continuation bytes (10xxxxxx) never start a cut.
std::size_t cutPosition(std::string_view line, std::size_t limit) {
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

std::string cutLongText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    return std::string(text.substr(0, cutPosition(text, maxBytes))).append(kLongTextMark);
}

std::string_view cutLongKey(std::string_view text, std::size_t maxBytes) {
    return text.size() <= maxBytes ? text : text.substr(0, cutPosition(text, maxBytes));
}

std::string shortenLongLines(std::string_view text, std::size_t maxLineBytes) {
    std::string shortened;
    shortened.reserve(std::min(text.size(), std::size_t{64} * maxLineBytes));
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        shortened.append(cutLongText(text.substr(0, lineEnd), maxLineBytes));
        if (lineEnd == std::string_view::npos) break;
        shortened += '\n';
        text.remove_prefix(lineEnd + 1);
    }
    return shortened;
}
