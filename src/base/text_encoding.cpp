/*
 * Walks text one UTF-8 sequence at a time, with validSequenceLength as the single judge of what is
 * valid. The checking, repairing and trimming functions all step forward by the length it returns
 * and decide for themselves what a 0 means. The CP932 conversions are left to the os layer, and
 * only text that passed the check is handed over for encoding.
 */
#include "base/text_encoding.h"

#include <utility>

#include "os/cp932.h"

std::size_t validSequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte's range depends on the lead. E0 with less than A0 would be an
        // overlong form of a code point below U+0800; ED with more than 9F would be a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and the reads below stay inside the
    // view.
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

namespace {

// The code point at `position` and its length; an invalid byte stands for itself with length 1,
// which is never white space.
std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t position) {
    const std::string_view rest = text.substr(position);
    const std::size_t length = validSequenceLength(rest);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    if (length <= 1) return {byte(0), 1};
    // Indexed by length; the mask keeps the lead's payload bits. E3 80 80 has length 3, so 3, then
    // 3 << 6, then 3 << 12 gives U+3000.
    constexpr unsigned char kLeadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t value = byte(0) & kLeadMasks[length];
    for (std::size_t i = 1; i < length; ++i) value = value << 6 | (byte(i) & 0x3F);
    return {value, length};
}

bool isUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = validSequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::optional<std::string> cp932ToUtf8(std::string_view cp932) {
    return os::utf8FromCp932(cp932);
}

std::optional<std::string> utf8ToCp932(std::string_view utf8) {
    if (!isValidUtf8(utf8)) return std::nullopt;
    return os::cp932FromUtf8(utf8);
}

std::string utf8Lossy(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = validSequenceLength(text);
        if (length == 0) {
            result.append("\xEF\xBF\xBD");
            // Only one byte is skipped, so each bad byte gets its own U+FFFD and a valid sequence
            // right after it is kept.
            text.remove_prefix(1);
        } else {
            result.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return result;
}

std::string trimUnicodeSpace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto [c, length] = codePointAt(text, start);
        if (!isUnicodeSpace(c)) break;
        start += length;
    }
    // Found in one forward pass, since sequences are measured from their lead byte: in "a b "
    // `end` goes to 1, stays over the blank, goes to 3 and stays there.
    std::size_t end = start;  // one past the last non-space code point
    for (std::size_t i = start; i < text.size();) {
        const auto [c, length] = codePointAt(text, i);
        i += length;
        if (!isUnicodeSpace(c)) end = i;
    }
    return std::string(text.substr(start, end - start));
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}
