/*
 * Feeds text and numbers through a PageStream into a recording sink, then compares the joined
 * bytes and the piece sizes. Small capacities force the buffer to fill in the middle of the input,
 * and a final flush delivers what is left.
 */
#include "report/page_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every byte as it reached the sink, and the sizes of the pieces it came in.
struct Received {
    std::string bytes;
    std::vector<std::size_t> pieces;
};

// The sink holds a reference, so the Received must outlive the stream; the tests declare it first.
PageStream::Sink into(Received& received) {
    return [&received](std::string_view bytes) {
        received.bytes.append(bytes);
        received.pieces.push_back(bytes.size());
    };
}

}  // namespace

TEST(PageStream, LineBreaksBecomeCrLfWhereverTheBufferFills) {
    const std::vector<std::string> texts{"a\nbc\n\nd", "\n", "long line without a break", "ends\n"};
    const std::string expected = "a\r\nbc\r\n\r\nd\r\nlong line without a breakends\r\n";
    for (const std::size_t capacity : {1u, 2u, 3u, 5u, 64u}) {
        SCOPED_TRACE(capacity);
        Received received;
        PageStream page(into(received), capacity);
        for (const std::string& text : texts) page.append(text);
        page.flush();
        EXPECT_EQ(received.bytes, expected);
        // A CR LF pair takes two bytes, so a piece of two is accepted even at capacity 1.
        for (const std::size_t piece : received.pieces) EXPECT_LE(piece, std::max<std::size_t>(capacity, 2));
    }
}

TEST(PageStream, NothingReachesTheSinkBeforeTheBufferFillsOrIsFlushed) {
    Received received;
    PageStream page(into(received), 8);
    page.append("1234567");
    EXPECT_TRUE(received.pieces.empty());
    page.append("89");
    EXPECT_EQ(received.pieces, std::vector<std::size_t>{8});
    page.flush();
    page.flush();
    EXPECT_EQ(received.bytes, "123456789");
    EXPECT_EQ(received.pieces, (std::vector<std::size_t>{8, 1}));
}

TEST(PageStream, NumbersAreWrittenInDecimal) {
    Received received;
    PageStream page(into(received), 4);
    page.appendNumber(0).append(" ").appendNumber(-42).append(" ").appendNumber(2147483647).append(" ");
    // The lowest 64-bit value has no positive counterpart, and its 20 characters overrun the
    // capacity of 4.
    page.appendNumber(std::numeric_limits<std::int64_t>::min());
    page.flush();
    EXPECT_EQ(received.bytes, "0 -42 2147483647 -9223372036854775808");
}
