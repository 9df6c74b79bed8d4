#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "report/item_view.h"
#include "report/page_stream.h"

// Markup pieces that the list rows and the timeline items share; the page script finds rows by
// these classes and handlers.

inline constexpr std::string_view kRowCheckbox =
    "<input type=\"checkbox\" class=\"row-checkbox\" onchange=\"updateRowStyle(this)\">";

inline constexpr std::string_view kSectionEnd = "</ul>\n<div class=\"hidden-count\"></div>\n</div>\n";

// The option that lists rises to `lamp`; nullopt for codes no option governs (0, AssistEasy,
// anything outside the scale).
std::optional<bool> lampOption(std::int32_t lamp, const ReportOptions& options);

// The best BP went down from a known earlier one (a first play has none).
inline bool lowersKnownBp(const ReportEntry& entry) {
    return entry.oldBp != kUnknownBp && entry.bp < entry.oldBp;
}

// The EX score rose above an earlier score (0 stands for no earlier play).
inline bool raisesEarlierScore(const ReportEntry& entry) {
    return entry.oldScore != 0 && entry.score > entry.oldScore;
}

// A first play that only failed has no earlier lamp worth drawing.
inline bool isFirstFailure(std::int32_t oldClear, std::int32_t clear) {
    return oldClear == NoPlay && clear == Failed;
}

// The two lamp squares with the arrow between them.
void appendLampBoxes(PageStream& text, std::int32_t oldClear, std::int32_t clear);

// The fixed start of every list row and its first value: the li with its handlers, the check box
// and "<span class=\"levels\">" before the level labels.
void addListRowStart(ItemLayout& layout);

// The row's first value: its escaped level labels.
void appendListRowLevels(ItemSink& row, const ReportEntry& entry);

// One section of the difference view: `opening` (up to its "<ul>"), the rows of `entries` in `form`
// as `writeRow` writes them into the sink, and the section's end.
void appendListSection(PageStream& page, std::string_view opening, const ItemLayout& layout, ItemForm form,
                       const std::vector<const ReportEntry*>& entries,
                       const std::function<void(ItemSink&, const ReportEntry&)>& writeRow);
