#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

// The bytes of a page on their way out: gathered in one fixed buffer, every line break stored as
// CR LF (pages are text files with Windows line ends, as the program has always written them),
// and handed to the sink whenever the buffer fills and on flush(). No piece of the page is ever
// held as a whole, so memory does not grow with the page.
class PageStream {
public:
    using Sink = std::function<void(std::string_view)>;

    static constexpr std::size_t kDefaultCapacity = 4 * 1024 * 1024;

    explicit PageStream(Sink sink, std::size_t capacity = kDefaultCapacity);
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    PageStream& append(std::string_view text);
    // The same for a text that holds no line break (digits, escaped JSON), copied without a look.
    PageStream& appendPlain(std::string_view text);
    // Decimal digits, with a '-' for negative values.
    PageStream& appendNumber(std::int64_t value);
    // Hands everything gathered so far to the sink.
    void flush();

private:
    void reserveRoom(std::size_t bytes);

    Sink m_sink;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};
