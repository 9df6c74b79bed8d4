#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "config/settings.h"
#include "model/records.h"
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

// The list row's opening up to its level labels: the li with its handlers, the check box and
// "<span class=\"levels\">" with the escaped labels, left open for the caller's next span.
void appendListRowStart(PageStream& page, const ReportEntry& entry);
