/*
 * Writes the HTML of the difference view's list sections. addListRowStart lays down the part every
 * row begins with, and a layout completed by its caller goes to appendListSection, which runs it
 * over the rows between an opening, usually from sectionOpening, and the shared section end.
 */
#include "report/row_markup.h"

#include "report/report_text.h"

// A present false means the lamp's option is off, while nullopt means no option exists, so callers
// must test for a value before reading it.
std::optional<bool> lampOption(std::int32_t lamp, const ReportOptions& options) {
    switch (lamp) {
        case Max:
            return options.lampMax;
        case Perfect:
            return options.lampPerfect;
        case FullCombo:
            return options.lampFullCombo;
        case ExHard:
            return options.lampExHard;
        case Hard:
            return options.lampHard;
        case Normal:
            return options.lampNormal;
        case Easy:
            return options.lampEasy;
        case LightAssistEasy:
            return options.lampAssistEasy;
        case Failed:
            return options.lampFailed;
        default:
            return std::nullopt;
    }
}

void appendLampBoxes(PageStream& text, std::int32_t oldClear, std::int32_t clear) {
    // The class attribute stays open here because appendLampAttributes adds the lamp's class and
    // closes the quote.
    text.append("<span class=\"lamp-box");
    appendLampAttributes(text, oldClear);
    text.append("></span>→<span class=\"lamp-box");
    appendLampAttributes(text, clear);
    text.append("></span>");
}

void addListRowStart(ListRowLayout& layout) {
    layout
        .text(
            "<li onclick=\"toggleRowSelection(this, event)\" oncontextmenu=\"toggleHighlight(this, event)\">")
        .text(kRowCheckbox)
        .text("<span class=\"levels\">")
        .value([](PageStream& levels, const ReportRow& row) {
            // Both pointers of the row must be set. The levels span is still open after this
            // value, so the text that follows in the layout has to close it.
            appendJoinedLevels(levels, *row.names, row.entry->levels);
        });
}

void appendListRowTitle(PageStream& value, const ReportRow& row) {
    appendEscaped(value, row.entry->title);
}

// All three texts go in unescaped and must already be valid markup. A rowCount of 1234 shows as
// "1,234件".
std::string sectionOpening(std::string_view cssClass, std::string_view headingStyle, std::string_view heading,
                           std::size_t rowCount) {
    return std::string("<div class=\"section ")
        .append(cssClass)
        .append("\">\n<h3 style=\"")
        .append(headingStyle)
        .append("\">")
        .append(heading)
        .append(" <span class=\"row-count\">")
        .append(formatThousands(static_cast<std::int64_t>(rowCount)))
        .append("件</span></h3>\n<ul>\n");
}

void appendListSection(PageStream& page, std::string_view opening, const ListRowLayout& layout, ItemForm form,
                       const std::vector<const ReportRow*>& rows) {
    // The rows drawn later go before this row, which must not look like one.
    constexpr std::string_view kMoreRows =
        "<li class=\"items-more\" style=\"margin: 0; padding: 0; box-shadow: none;\"></li>\n";
    appendItemView(page, ViewFrame{opening, kSectionEnd, kMoreRows}, layout.parts(), form,
                   [&](ItemSink& sink) {
                       // Rows are written in the order given, and none of the pointers may be
                       // null.
                       for (const ReportRow* row : rows) layout.write(sink, *row);
                   });
}
