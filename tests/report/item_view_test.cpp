#include "report/item_view.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "report/fragments.h"

namespace {

// A view of one item of two slots that gets `values` values, as a writer out of step with its
// layout would give them.
std::string viewWithValues(std::size_t values, ItemForm form) {
    ItemLayout layout;
    layout.text("<i>").value().text(", ").value().text("</i>\n");
    return streamed([&](PageStream& page) {
        appendItemView(page, {}, layout, form, [&](ItemSink& sink) {
            for (std::size_t i = 0; i < values; ++i) sink.nextValue().append("v");
            sink.endItem();
        });
    });
}

}  // namespace

TEST(ItemView, AnItemWithOneValueTooFewOrTooManyIsRefusedInEitherForm) {
    for (const ItemForm form : {ItemForm::Markup, ItemForm::Data}) {
        EXPECT_NO_THROW(viewWithValues(2, form));
        // Debug builds stop at the assert; the others throw before a value lands in a wrong place.
        EXPECT_DEBUG_DEATH(EXPECT_THROW(viewWithValues(1, form), std::logic_error), "fill its layout");
        EXPECT_DEBUG_DEATH(EXPECT_THROW(viewWithValues(3, form), std::logic_error), "fill its layout");
    }
}
