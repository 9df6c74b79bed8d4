#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report/page_stream.h"

// How often `fragment` stands in `text`, overlapping occurrences included.
inline std::size_t countOf(const std::string& text, const std::string& fragment) {
    std::size_t found = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++found;
    return found;
}

// A page stream that gathers what the writers stream, for reading back with plain line ends.
class CollectedPage {
public:
    PageStream& stream() { return m_stream; }
    std::string text() {
        m_stream.flush();
        std::string plain = m_bytes;
        std::erase(plain, '\r');
        return plain;
    }

private:
    std::string m_bytes;
    PageStream m_stream{[this](std::string_view bytes) { m_bytes.append(bytes); }};
};

// What `write` streams into a page, with plain line ends.
template <typename Write>
std::string streamed(Write write) {
    CollectedPage page;
    write(page.stream());
    return page.text();
}

// Runs a section writer with text in place of a stream: what it writes is appended to `page`
// with plain line ends, and its count of rows listed is returned.
template <typename... Parameters, typename... Arguments>
std::size_t appendedAsText(std::size_t (*section)(PageStream&, Parameters...), std::string& page,
                           const Arguments&... rest) {
    std::size_t listed = 0;
    page += streamed([&](PageStream& stream) { listed = section(stream, rest...); });
    return listed;
}
