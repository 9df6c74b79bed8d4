#include "report/bp_score_sections.h"

#include <string_view>

#include "report/report_text.h"
#include "report/row_markup.h"

namespace {

void appendBpRow(std::string& page, const ReportEntry& entry) {
    appendListRowStart(page, entry);
    page.append("</span><span class=\"change\"><span style=width:40px;display:inline-block;>　")
        .append(std::to_string(entry.oldBp))
        .append("</span>→<span style=\"color:#8888ff;font-weight:bold;\"> ")
        .append(std::to_string(entry.bp))
        .append("</span></span><span class=\"delta\">(<b>-")
        .append(std::to_string(std::int64_t{entry.oldBp} - entry.bp))
        .append("</b>)</span><span class=\"title\">　")
        .append(escapeHtml(entry.title))
        .append("</span></li>\n");
}

// A chart without notes has no rank; its row shows the EX score itself instead.
std::string scoreRowRankText(std::int32_t score, std::int32_t notes) {
    return notes == 0 ? std::to_string(score) : scoreRankText(score, notes);
}

void appendScoreRow(std::string& page, const ReportEntry& entry) {
    const std::string oldText = scoreRowRankText(entry.oldScore, entry.notes);
    const std::string newText = scoreRowRankText(entry.score, entry.notes);
    appendListRowStart(page, entry);
    page.append("</span><span class=\"change\">　");
    if (oldText == newText) {
        page.append("</span>　");
    } else {
        page.append(oldText).append("</span>→");
    }
    page.append(
            "<span style=width:70px;display:inline-block;><span style=\"color:#ffbb66;font-weight:bold;\"> ")
        .append(newText)
        .append("</span></span><span class=\"delta\">(<b>+")
        .append(std::to_string(std::int64_t{entry.score} - entry.oldScore))
        .append("</b>)</span><span class=\"title\">　")
        .append(escapeHtml(entry.title))
        .append("</span></li>\n");
}

template <typename Qualifies, typename AppendRow>
std::size_t appendSection(std::string& page, const std::vector<ReportRow>& rows, std::string_view opening,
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

std::size_t appendBpSection(std::string& page, const std::vector<ReportRow>& rows,
                            const ReportOptions& options) {
    if (!options.bpSection) return 0;
    return appendSection(
        page, rows,
        "<div class=\"section bp\">\n<h3 style=\"background-color: #dddddd;\">BP更新</h3>\n<ul>\n",
        lowersKnownBp, appendBpRow);
}

std::size_t appendScoreSection(std::string& page, const std::vector<ReportRow>& rows,
                               const ReportOptions& options) {
    if (!options.scoreSection) return 0;
    return appendSection(
        page, rows,
        "<div class=\"section score\">\n<h3 style=\"background-color: #dddddd;\">スコア更新</h3>\n<ul>\n",
        raisesEarlierScore, appendScoreRow);
}
