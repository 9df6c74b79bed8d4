/*
 * Copies page text into the buffer and passes it to the sink from flush() alone, so the last
 * append must be followed by a flush() or its bytes stay behind. append() cuts the text at each
 * line feed and leaves the stretches between to appendPlain(), which fills the buffer to the brim
 * before flushing. The view given to the sink points into the buffer, which later appends
 * overwrite.
 */
#include "report/page_stream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// At least two bytes, so that a whole line end fits once the buffer is empty.
PageStream::PageStream(Sink sink, std::size_t capacity)
    : m_sink(std::move(sink)),
      m_buffer(std::make_unique_for_overwrite<char[]>(std::max(capacity, kLineEnd.size()))),
      m_capacity(std::max(capacity, kLineEnd.size())) {}

PageStream& PageStream::append(std::string_view text) {
    while (!text.empty()) {
        const void* found = std::memchr(text.data(), '\n', text.size());
        if (found == nullptr) {
            appendPlain(text);
            break;
        }
        const auto lineLength = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        appendPlain(text.substr(0, lineLength));
        // The line end is copied in one go, so a buffer with one free byte is flushed first.
        reserveRoom(kLineEnd.size());
        std::memcpy(m_buffer.get() + m_size, kLineEnd.data(), kLineEnd.size());
        m_size += kLineEnd.size();
        text.remove_prefix(lineLength + 1);
    }
    return *this;
}

PageStream& PageStream::appendNumber(std::int64_t value) {
    // The longest value, the lowest 64-bit one, takes 20 characters, so to_chars cannot run out of
    // room.
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    appendPlain(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
    return *this;
}

void PageStream::flush() {
    if (m_size == 0) return;
    m_sink(std::string_view(m_buffer.get(), m_size));
    m_size = 0;
}

PageStream& PageStream::appendPlain(std::string_view text) {
    while (!text.empty()) {
        if (m_size == m_capacity) flush();
        const std::size_t piece = std::min(text.size(), m_capacity - m_size);
        std::memcpy(m_buffer.get() + m_size, text.data(), piece);
        m_size += piece;
        text.remove_prefix(piece);
    }
    return *this;
}

void PageStream::reserveRoom(std::size_t bytes) {
    if (m_capacity - m_size < bytes) flush();
}
