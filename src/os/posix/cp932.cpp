/*
 * Converts text in both directions through one iconv loop, which enlarges its output until
 * everything fits and gives up at the first sequence it cannot convert.
 */
#include "os/cp932.h"

#include <cerrno>
#include <memory>

#include <iconv.h>

namespace os {

namespace {

struct IconvCloser {
    void operator()(void* cd) const noexcept { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts the whole input in one go; any invalid or incomplete sequence is a failure.
std::optional<std::string> convert(const char* to, const char* from, std::string_view input) {
    iconv_t raw = iconv_open(to, from);
    // iconv_open reports failure as -1, not null, so this is checked before the closer takes
    // ownership.
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, IconvCloser> cd(raw);

    std::string output(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t written = 0;
    while (true) {
        // Worked out anew each round, since the resize below may move the buffer.
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        std::size_t result = iconv(raw, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        written = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        // E2BIG only means a full buffer: `in` and `inLeft` already stand past the converted part,
        // so the next round carries on there.
        if (errno != E2BIG) return std::nullopt;
        output.resize(output.size() * 2);
    }
    output.resize(written);
    return output;
}

}  // namespace

std::optional<std::string> utf8FromCp932(std::string_view cp932) {
    return convert("UTF-8", "CP932", cp932);
}

std::optional<std::string> cp932FromUtf8(std::string_view utf8) {
    return convert("CP932", "UTF-8", utf8);
}

}  // namespace os
