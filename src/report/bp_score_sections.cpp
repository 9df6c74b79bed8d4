#include "report/bp_score_sections.h"

#include <string_view>

#include "report/report_text.h"
#include "report/row_markup.h"

namespace {

void appendBpRow(PageStream& page, const ReportEntry& entry) {
    appendListRowStart(page, entry);
    page.append("</span><span class=\"change\"><span style=width:40px;display:inline-block;>　")
        .appendNumber(entry.oldBp)
        .append("</span>→<span style=\"color:#8888ff;font-weight:bold;\"> ")
        .appendNumber(entry.bp)
        .append("</span></span><span class=\"delta\">(<b>-")
        .appendNumber(std::int64_t{entry.oldBp} - entry.bp)
        .append("</b>)</span><span class=\"title\">　");
    appendEscaped(page, entry.title);
    page.append("</span></li>\n");
}

// A chart without notes has no rank; its row shows the EX score itself instead.
void appendScoreRowRank(PageStream& page, std::int32_t score, std::int32_t notes) {
    if (notes == 0) {
        page.appendNumber(score);
    } else {
        appendScoreRank(page, score, notes);
    }
}

// Whether the old and the new score show the same text (a rise inside one rank step).
bool sameScoreRowRank(const ReportEntry& entry) {
    if (entry.notes == 0) return entry.oldScore == entry.score;
    return scoreRankText(entry.oldScore, entry.notes) == scoreRankText(entry.score, entry.notes);
}

void appendScoreRow(PageStream& page, const ReportEntry& entry) {
    appendListRowStart(page, entry);
    page.append("</span><span class=\"change\">　");
    if (sameScoreRowRank(entry)) {
        page.append("</span>　");
    } else {
        appendScoreRowRank(page, entry.oldScore, entry.notes);
        page.append("</span>→");
    }
    page.append(
        "<span style=width:70px;display:inline-block;><span style=\"color:#ffbb66;font-weight:bold;\"> ");
    appendScoreRowRank(page, entry.score, entry.notes);
    page.append("</span></span><span class=\"delta\">(<b>+")
        .appendNumber(std::int64_t{entry.score} - entry.oldScore)
        .append("</b>)</span><span class=\"title\">　");
    appendEscaped(page, entry.title);
    page.append("</span></li>\n");
}

template <typename Qualifies, typename AppendRow>
std::size_t appendSection(PageStream& page, const std::vector<ReportRow>& rows, std::string_view opening,
                          Qualifies qualifies, AppendRow appendRow) {
    std::size_t listed = 0;
    for (const ReportRow& row : rows) {
        if (!qualifies(row.entry)) continue;
        if (listed++ == 0) page.append(opening);
        appendRow(page, row.entry);
    }
    if (listed > 0) page.append(kSectionEnd);
    return listed;
}

}  // namespace

std::size_t appendBpSection(PageStream& page, const std::vector<ReportRow>& rows,
                            const ReportOptions& options) {
    if (!options.bpSection) return 0;
    return appendSection(
        page, rows,
        "<div class=\"section bp\">\n<h3 style=\"background-color: #dddddd;\">BP更新</h3>\n<ul>\n",
        lowersKnownBp, appendBpRow);
}

std::size_t appendScoreSection(PageStream& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options) {
    if (!options.scoreSection) return 0;
    return appendSection(
        page, rows,
        "<div class=\"section score\">\n<h3 style=\"background-color: #dddddd;\">スコア更新</h3>\n<ul>\n",
        raisesEarlierScore, appendScoreRow);
}
