#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "report/item_view.h"
#include "report/page_stream.h"
#include "report/report_rows.h"

// Markup pieces that the list rows and the timeline items share; the page script finds rows by
// these classes and handlers.

inline constexpr std::string_view kRowCheckbox =
    "<input type=\"checkbox\" class=\"row-checkbox\" onchange=\"updateRowStyle(this)\">";

inline constexpr std::string_view kSectionEnd = "</ul>\n<div class=\"hidden-count\"></div>\n</div>\n";

// The option that lists rises to `lamp`; nullopt for codes no option governs (0, AssistEasy,
// anything outside the scale).
std::optional<bool> lampOption(std::int32_t lamp, const ReportOptions& options);

// The best BP went down from a known earlier one (a first play has none); `row` is a report line
// or a play (ReportEntry, UpdatePlay).
template <typename Row>
bool lowersKnownBp(const Row& row) {
    return row.oldBp != kUnknownBp && row.bp < row.oldBp;
}

// The EX score rose above an earlier score (0 stands for no earlier play).
template <typename Row>
bool raisesEarlierScore(const Row& row) {
    return row.oldScore != 0 && row.score > row.oldScore;
}

// A first play that only failed has no earlier lamp worth drawing.
inline bool isFirstFailure(std::int32_t oldClear, std::int32_t clear) {
    return oldClear == NoPlay && clear == Failed;
}

// The two lamp squares with the arrow between them.
void appendLampBoxes(PageStream& text, std::int32_t oldClear, std::int32_t clear);

// The layout of the rows of the difference view's lists.
using ListRowLayout = ItemLayout<ReportRow>;

// The start of every list row: the li with its handlers, the check box and the level labels.
void addListRowStart(ListRowLayout& layout);

// The row's escaped title.
void appendListRowTitle(PageStream& value, const ReportRow& row);

// The opening of a list section up to its "<ul>": the heading, styled by `headingStyle`, names
// the section and says how many rows follow.
std::string sectionOpening(std::string_view cssClass, std::string_view headingStyle, std::string_view heading,
                           std::size_t rowCount);

// One section of the difference view: `opening` (up to its "<ul>"), `rows` in `form` and the
// section's end.
void appendListSection(PageStream& page, std::string_view opening, const ListRowLayout& layout, ItemForm form,
                       const std::vector<const ReportRow*>& rows);
