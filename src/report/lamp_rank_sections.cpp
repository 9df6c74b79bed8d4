/*
 * Sorts updated rows into sections by the lamp or rank they newly reached and writes the sections
 * that have rows. lampSectionOf and rankSectionOf decide whether a row is listed and where, and
 * both the counting and the appending functions rely on them, so the two agree. appendSections
 * does the shared work: it groups the rows, then writes each group under its heading through one
 * row layout. The options choose the sections and also which boxes of a row are filled.
 */
#include "report/lamp_rank_sections.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "report/report_text.h"
#include "report/row_markup.h"

namespace {

struct SectionLook {
    std::string_view name;
    std::string_view cssClass;
    std::string_view headerColour;
};

// The order is part of the logic, not only of the looks: lampSectionOf computes positions in this
// table from the lamp's number, and the sections appear on the page in this order.
constexpr std::array<SectionLook, 9> kLampSections{{
    {"MAX", "max", "#ffffff88"},
    {"PFC", "pfc", "#ffffff88"},
    {"FC", "fc", "#ffffff88"},
    {"EXH", "exh", "#ffd9b3"},
    {"HC", "hc", "#ffcccc"},
    {"NC", "nc", "#ccefff"},
    {"EC", "ec", "#ccffcc"},
    {"A-EC", "a-ec", "#FFD6FE"},
    {"Failed", "failed", "#DDDDDD"},
}};
// Position of "FC" in kLampSections; it must move with that entry.
constexpr std::size_t kFullComboSection = 2;

// Highest class first: index 0 is class 4.
constexpr std::array<SectionLook, 4> kRankSections{{
    {"MAX-", "s_max_minus", "#ffffff88"},
    {"AAA", "s_aaa", "#FFECB3"},
    {"AA", "s_aa", "#E0E0E0"},
    {"A", "s_a", "#FFD1B9"},
}};

// Nullopt when the lamp did not rise, or when its option is off or does not exist. Example: a rise
// to lamp 5 gives 10 - 5 = 5, "NC". Failed would give 9, past the end, because the lamp without a
// section leaves a gap, so it takes the last position, 8.
std::optional<std::size_t> lampSectionOf(const ReportEntry& entry, const ReportOptions& options) {
    if (entry.oldClear >= entry.clear || !lampOption(entry.clear, options).value_or(false))
        return std::nullopt;
    // Sections run from MAX (10) down to Failed (1); AssistEasy (2) has none and was refused above.
    const std::size_t section =
        entry.clear == Failed ? kLampSections.size() - 1 : static_cast<std::size_t>(Max - entry.clear);
    // Merging applies to rises from below FullCombo. A row going from 6 to 9 is listed under "FC"
    // instead of "PFC", but one that already had FullCombo stays under "PFC", as its full combo is
    // not new.
    const bool mergedIntoFullCombo = options.mergeFcAndAbove && entry.oldClear < FullCombo;
    if (section < kFullComboSection && mergedIntoFullCombo) return kFullComboSection;
    return section;
}

// Refusing classes outside 1 to 4 also keeps the position computed in rankSectionOf within
// kRankSections.
bool rankOption(int rankClass, const ReportOptions& options) {
    switch (rankClass) {
        case 4:
            return options.rankMaxMinus;
        case 3:
            return options.rankAaa;
        case 2:
            return options.rankAa;
        case 1:
            return options.rankA;
        default:
            return false;
    }
}

// A higher score alone is not enough: the class must rise too. Reaching class 3 gives 4 - 3 = 1,
// "AAA". A row that skips classes is listed once, under the class it reached.
std::optional<std::size_t> rankSectionOf(const ReportEntry& entry, const ReportOptions& options) {
    if (entry.oldScore >= entry.score) return std::nullopt;
    const int reached = scoreRankClass(entry.score, entry.notes);
    if (reached <= scoreRankClass(entry.oldScore, entry.notes) || !rankOption(reached, options))
        return std::nullopt;
    return kRankSections.size() - static_cast<std::size_t>(reached);
}

// A box the options turn off keeps its value, left empty.
void leaveEmpty(PageStream&, const ReportRow&) {}

// Without a positive note count the value stays empty, span included.
void appendBestScoreBox(PageStream& value, const ReportRow& row) {
    const ReportEntry& entry = *row.entry;
    if (entry.notes <= 0) return;
    value.append("<span class=\"lamp-score\">");
    appendScoreSummary(value, entry.score, entry.notes);
    value.append("</span>");
}

// A first failure shows no transition; the empty value still fills the slot.
void appendLampChangeBox(PageStream& value, const ReportRow& row) {
    const ReportEntry& entry = *row.entry;
    if (isFirstFailure(entry.oldClear, entry.clear)) return;
    value.append("<span class=\"lamp-change\">");
    appendLampBoxes(value, entry.oldClear, entry.clear);
    value.append("</span>");
}

void appendBpBox(PageStream& value, const ReportRow& row) {
    const ReportEntry& entry = *row.entry;
    if (entry.bp != kUnknownBp)
        value.append("<span class=\"lamp-bp\">BP:").appendNumber(entry.bp).append("</span>");
}

// Level labels, title and the right-info span, holding the row's `boxes`: each of the boxes a row
// may show is a value of its own, so that a long list repeats few texts.
ListRowLayout titleAndInfoLayout(std::string_view titleEnd,
                                 std::initializer_list<ListRowLayout::WriteValue> boxes) {
    ListRowLayout layout;
    addListRowStart(layout);
    layout.text("</span><span class=\"title\">　")
        .value(appendListRowTitle)
        .text(titleEnd)
        .text("<span class=\"right-info\">");
    // Slots follow the order of `boxes`, which is therefore the order on the page.
    for (const ListRowLayout::WriteValue box : boxes) layout.value(box);
    layout.text("</span></li>\n");
    return layout;
}

// The options are settled here, once per layout, by choosing the writers. The number of slots
// stays at three boxes either way, so the markup around them does not change.
ListRowLayout lampRowLayout(const ReportOptions& options) {
    return titleAndInfoLayout("</span>", {options.showLampTransition ? appendLampChangeBox : leaveEmpty,
                                          options.showMinBp ? appendBpBox : leaveEmpty,
                                          options.showBestScore ? appendBestScoreBox : leaveEmpty});
}

ListRowLayout rankRowLayout(const ReportOptions& options) {
    return titleAndInfoLayout("</span>\n", {options.showBestScore ? appendBestScoreBox : leaveEmpty});
}

// `sectionOf` must return positions below N that match the order of `looks`.
template <std::size_t N, typename SectionOf>
std::size_t appendSections(PageStream& page, const std::vector<ReportRow>& rows, const ReportOptions& options,
                           ItemForm form, const std::array<SectionLook, N>& looks, SectionOf sectionOf,
                           const ListRowLayout& layout) {
    // The rows are grouped before anything is written because a heading needs its section's row
    // count. Each group keeps the order of `rows` and points into that vector, which must stay
    // unchanged meanwhile.
    std::array<std::vector<const ReportRow*>, N> sections;
    std::size_t listed = 0;
    for (const ReportRow& row : rows) {
        if (const std::optional<std::size_t> section = sectionOf(*row.entry, options)) {
            sections[*section].push_back(&row);
            ++listed;
        }
    }
    for (std::size_t index = 0; index < N; ++index) {
        // A section without rows gets no heading.
        if (sections[index].empty()) continue;
        const SectionLook& look = looks[index];
        const std::string opening =
            sectionOpening(look.cssClass, std::string("background-color: ").append(look.headerColour).append("; "),
                           std::string("新規 ").append(look.name), sections[index].size());
        appendListSection(page, opening, layout, form, sections[index]);
    }
    return listed;
}

}  // namespace

// Counts by the test that appendLampSections uses, so both give the same number for the same rows
// and options.
std::size_t lampRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options) {
    return rowCount(rows,
                    [&](const ReportEntry& entry) { return lampSectionOf(entry, options).has_value(); });
}

std::size_t rankRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options) {
    return rowCount(rows,
                    [&](const ReportEntry& entry) { return rankSectionOf(entry, options).has_value(); });
}

std::size_t appendLampSections(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options, ItemForm form) {
    return appendSections(page, rows, options, form, kLampSections, lampSectionOf, lampRowLayout(options));
}

std::size_t appendRankSections(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options, ItemForm form) {
    return appendSections(page, rows, options, form, kRankSections, rankSectionOf, rankRowLayout(options));
}
