#include "report/item_view.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "report/fragments.h"

namespace {

struct Pair {
    std::string_view first;
    std::string_view second;
};

ItemLayout<Pair> pairLayout() {
    ItemLayout<Pair> layout;
    layout.text("<i>")
        .value([](PageStream& value, const Pair& pair) { value.append(pair.first); })
        .text(", ")
        .value([](PageStream& value, const Pair& pair) { value.append(pair.second); })
        .text("</i>\n");
    return layout;
}

// A view of one item of pairLayout() that gets `values` values by hand, as a writer out of step
// with its layout would give them.
std::string viewWithValues(std::size_t values, ItemForm form) {
    const ItemLayout<Pair> layout = pairLayout();
    return streamed([&](PageStream& page) {
        appendItemView(page, {}, layout.parts(), form, [&](ItemSink& sink) {
            for (std::size_t i = 0; i < values; ++i) sink.nextValue().append("v");
            sink.endItem();
        });
    });
}

}  // namespace

TEST(ItemView, EachSlotIsWrittenByTheFunctionItWasAddedWith) {
    const ItemLayout<Pair> layout = pairLayout();
    const std::string view = streamed([&](PageStream& page) {
        appendItemView(page, {}, layout.parts(), ItemForm::Markup, [&](ItemSink& sink) {
            layout.write(sink, Pair{"a", "b"});
            layout.write(sink, Pair{"c", "d"});
        });
    });
    EXPECT_EQ(view, "<i>a, b</i>\n<i>c, d</i>\n");
}

TEST(ItemView, AnItemWithOneValueTooFewOrTooManyIsRefusedInEitherForm) {
    for (const ItemForm form : {ItemForm::Markup, ItemForm::Data}) {
        EXPECT_NO_THROW(viewWithValues(2, form));
        // Debug builds stop at the assert; the others throw before a value lands in a wrong place.
        EXPECT_DEBUG_DEATH(EXPECT_THROW(viewWithValues(1, form), std::logic_error), "fill its layout");
        EXPECT_DEBUG_DEATH(EXPECT_THROW(viewWithValues(3, form), std::logic_error), "fill its layout");
    }
}
