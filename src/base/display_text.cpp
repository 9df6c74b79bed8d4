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

std::string shortenLongLines(std::string_view text, std::size_t maxLineBytes) {
    std::string shortened;
    shortened.reserve(std::min(text.size(), std::size_t{64} * maxLineBytes));
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        if (line.size() > maxLineBytes) {
            shortened.append(line.substr(0, cutPosition(line, maxLineBytes))).append("…");
        } else {
            shortened.append(line);
        }
        if (lineEnd == std::string_view::npos) break;
        shortened += '\n';
        text.remove_prefix(lineEnd + 1);
    }
    return shortened;
}
