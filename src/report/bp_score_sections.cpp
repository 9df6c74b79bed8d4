#include "report/bp_score_sections.h"

#include <string_view>
#include <vector>

#include "report/report_text.h"
#include "report/row_markup.h"

namespace {

ListRowLayout bpRowLayout() {
    ListRowLayout layout;
    addListRowStart(layout);
    layout.text("</span><span class=\"change\"><span style=width:40px;display:inline-block;>　")
        .value([](PageStream& value, const ReportRow& row) { value.appendNumber(row.entry->oldBp); })
        .text("</span>→<span style=\"color:#5c5cff;font-weight:bold;\"> ")
        .value([](PageStream& value, const ReportRow& row) { value.appendNumber(row.entry->bp); })
        .text("</span></span><span class=\"delta\">(<b>-")
        .value([](PageStream& value, const ReportRow& row) {
            value.appendNumber(std::int64_t{row.entry->oldBp} - row.entry->bp);
        })
        .text("</b>)</span><span class=\"title\">　")
        .value(appendListRowTitle)
        .text("</span></li>\n");
    return layout;
}

// A chart without notes has no rank; its row shows the EX score itself instead.
void appendScoreRowRank(PageStream& value, std::int32_t score, std::int32_t notes) {
    if (notes == 0) {
        value.appendNumber(score);
    } else {
        appendScoreRank(value, score, notes);
    }
}

// Whether the old and the new score show the same text (a rise inside one rank step).
bool sameScoreRowRank(const ReportEntry& entry) {
    if (entry.notes == 0) return entry.oldScore == entry.score;
    return scoreRankText(entry.oldScore, entry.notes) == scoreRankText(entry.score, entry.notes);
}

// The old rank, with the arrow, is left out when it reads as the new one.
void appendOldScoreRank(PageStream& value, const ReportRow& row) {
    const ReportEntry& entry = *row.entry;
    if (sameScoreRowRank(entry)) {
        value.append("</span>　");
    } else {
        appendScoreRowRank(value, entry.oldScore, entry.notes);
        value.append("</span>→");
    }
}

// The old and the new EX score, before the difference.
void appendExScoreChange(PageStream& value, const ReportRow& row) {
    value.appendNumber(row.entry->oldScore).append(" → ").appendNumber(row.entry->score);
}

// The rank change, with the new EX score and its rate beside it, then the difference, preceded by
// the old and the new EX score; the page shows the numbers where the reader asks for them
// (toggleScoreNumbers). The old rank keeps the width the whole change once had.
ListRowLayout scoreRowLayout() {
    ListRowLayout layout;
    addListRowStart(layout);
    layout.text("</span><span class=\"change score-change\"><span class=\"old-rank\">　")
        .value(appendOldScoreRank)
        .text(
            "<span style=width:70px;display:inline-block;><span style=\"color:#a85d00;font-weight:bold;\"> ")
        .value([](PageStream& value, const ReportRow& row) {
            appendScoreRowRank(value, row.entry->score, row.entry->notes);
        })
        .text("</span></span><span class=\"ex-score\">")
        .value([](PageStream& value, const ReportRow& row) {
            appendExScore(value, row.entry->score, row.entry->notes);
        })
        .text("</span></span><span class=\"delta\"><span class=\"ex-change\">")
        .value(appendExScoreChange)
        .text(" </span>(<b>+")
        .value([](PageStream& value, const ReportRow& row) {
            value.appendNumber(std::int64_t{row.entry->score} - row.entry->oldScore);
        })
        .text("</b>)</span><span class=\"title\">　")
        .value(appendListRowTitle)
        .text("</span></li>\n");
    return layout;
}

// The section `cssClass` under the grey heading `heading`.
template <typename Qualifies>
std::size_t appendSection(PageStream& page, const std::vector<ReportRow>& rows, ItemForm form,
                          std::string_view cssClass, std::string_view heading, const ListRowLayout& layout,
                          Qualifies qualifies) {
    std::vector<const ReportRow*> listed;
    for (const ReportRow& row : rows) {
        if (qualifies(*row.entry)) listed.push_back(&row);
    }
    if (!listed.empty()) {
        appendListSection(page, sectionOpening(cssClass, "background-color: #dddddd;", heading, listed.size()),
                          layout, form, listed);
    }
    return listed.size();
}

}  // namespace

std::size_t bpRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options) {
    return options.bpSection ? rowCount(rows, lowersKnownBp<ReportEntry>) : 0;
}

std::size_t scoreRowCount(const std::vector<ReportRow>& rows, const ReportOptions& options) {
    return options.scoreSection ? rowCount(rows, raisesEarlierScore<ReportEntry>) : 0;
}

std::size_t appendBpSection(PageStream& page, const std::vector<ReportRow>& rows,
                            const ReportOptions& options, ItemForm form) {
    if (!options.bpSection) return 0;
    return appendSection(page, rows, form, "bp", "BP更新", bpRowLayout(), lowersKnownBp<ReportEntry>);
}

std::size_t appendScoreSection(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options, ItemForm form) {
    if (!options.scoreSection) return 0;
    return appendSection(page, rows, form, "score", "スコア更新", scoreRowLayout(), raisesEarlierScore<ReportEntry>);
}
