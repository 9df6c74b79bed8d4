#include "report/report_page.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "base/log.h"
#include "model/fetch_status.h"
#include "os/file.h"
#include "os/utf8_path.h"
#include "report/bp_score_sections.h"
#include "report/history_timeline.h"
#include "report/lamp_rank_sections.h"
#include "report/page_file.h"
#include "report/page_frame.h"
#include "report/page_stream.h"
#include "report/report_rows.h"
#include "report/report_text.h"
#include "report/update_timeline.h"

namespace {

struct SectionCounts {
    std::size_t lamp = 0;
    std::size_t rank = 0;
    std::size_t bp = 0;
    std::size_t score = 0;
    // The rows went into the page as data, for the page script to draw.
    bool asData = false;
};

void appendHeader(PageStream& page, const ReportPageFrame& frame, const PlayerTotals& totals) {
    const ReportOptions& options = frame.options;
    page.append("<h1 style=\"font-size: 2em; margin-top: 0;\">")
        .append(reportedPeriodText(frame.period))
        .append("の記録</h1>\n");
    page.append("    <h2 style=\"font-size: 1.5em; margin-bottom: 5px;\">叩いたノーツ数: ")
        .append(formatThousands(totals.periodNotes));
    if (options.showPlayTime) page.append(" / ").append(formatPlayTime(totals.periodPlaytime));
    page.append("</h2>\n");
    if (!options.showTotalNotes && !options.showPlayTime) {
        page.append("    <div style=\"margin-bottom: 15px;\"></div>\n");
        return;
    }
    page.append(
        "    <h2 style=\"font-size: 1.1em; font-weight: normal; color: #666; margin-top: 0; margin-bottom: "
        "15px;\">");
    if (options.showTotalNotes) page.append("累計ノーツ: ").append(formatThousands(totals.totalNotes));
    if (options.showPlayTime) {
        if (options.showTotalNotes) page.append(" / ");
        page.append("累計プレイ時間: ").append(formatPlayTime(totals.totalPlaytime));
    }
    page.append("</h2>\n");
}

// Every lamp, best first: the boxes of the lamp rows and the dots of the timelines.
constexpr std::array<std::int32_t, 11> kLegendLamps{Max, Perfect, FullCombo, ExHard, Hard, Normal, Easy,
                                                    LightAssistEasy, AssistEasy, Failed, NoPlay};

// The rows live only while the view is written: the timelines after it have memory to fill.
SectionCounts appendDifferenceView(PageStream& page, const ReportMap& entries, const LevelNames& levels,
                                   const ReportOptions& options) {
    const std::vector<ReportRow> rows = buildReportRows(entries, levels);
    const std::size_t listedRows = lampRowCount(rows, options) + rankRowCount(rows, options) +
                                   bpRowCount(rows, options) + scoreRowCount(rows, options);
    const ItemForm form = itemFormFor(listedRows);
    SectionCounts counts;
    page.append(
        "<div id=\"diffView\" style=\"width: 100%; display: flex; flex-direction: column; align-items: "
        "center;\">\n");
    // An empty view would read as a page that failed.
    if (listedRows == 0) page.append("<p class=\"no-updates\">この期間の更新はありません</p>\n");
    page.append("<div class = \"content\">\n");
    counts.lamp = appendLampSections(page, rows, options, form);
    page.append("</div>\n<div class=\"content_score_rank\">\n");
    counts.rank = appendRankSections(page, rows, options, form);
    page.append("</div>\n<div class=\"content2\">\n");
    counts.bp = appendBpSection(page, rows, options, form);
    counts.score = appendScoreSection(page, rows, options, form);
    page.append("</div>\n</div>\n");
    counts.asData = form == ItemForm::Data && counts.lamp + counts.rank + counts.bp + counts.score > 0;
    return counts;
}

constexpr std::string_view kTimelineViewEnd = "    </div>\n</div>\n";
constexpr ViewFrame kUpdateTimelineFrame{
    "<div id=\"timelineView\" class=\"timeline-wrapper\">\n    <div class=\"timeline\">\n", kTimelineViewEnd};
constexpr ViewFrame kHistoryTimelineFrame{
    "<div id=\"historyTimelineView\" class=\"timeline-wrapper\" style=\"display: none;\">\n"
    "    <div class=\"timeline\">\n",
    kTimelineViewEnd};

// True when a view went into the page as data, for the timeline drawing script.
bool appendTimelineViews(PageStream& page, const ReportMap& entries, const LevelNames& levels,
                         UpdateView& timeline, const HistorySource& readHistory,
                         const ReportOptions& options) {
    bool asData = false;
    if (options.diffTimeline)
        asData = appendUpdateTimeline(page, kUpdateTimelineFrame, timeline, entries, levels, options);
    // The full history has memory to fill.
    timeline = UpdateView();
    if (options.historyTimeline) {
        if (const std::optional<HistoryView> history = readHistory())
            asData |= appendHistoryTimeline(page, kHistoryTimelineFrame, *history, options);
    }
    return asData;
}

// A full disk (or a quota or file size limit reached) is said as such: the folder's permissions
// have nothing to do with it. `writeError` is the system's error of the failed write.
Failure writeFailure(const std::string& fileName, const std::error_code& writeError) {
    const bool noSpace = os::isOutOfSpace(writeError);
    return {writeError ? writeError : fetchFailure(EIO),
            std::string(noSpace ? "HTMLファイルを書き込めませんでした。ディスクの空き容量が足りません。\n"
                                : "HTMLファイルを書き込めませんでした。出力ファイル名・フォルダの書き込み権限を"
                                  "確認してください。\n") +
                fileName};
}

// A page whose file could not be created is still assembled to its end, so that its log lines
// and warnings are the same as those of a page that was written.
Expected<void> commitPageFile(AtomicFile& file, const std::string& fileName) {
    if (pageCommitted(file.commit(), {"[ERROR] Failed to write html.", "[ERROR] Failed to open html for writing."}))
        return {};
    return writeFailure(fileName, file.writeError());
}

void logSummary(const SectionCounts& counts) {
    logLine(LogTag::Info, "-> Lamp updates : ", counts.lamp);
    logLine(LogTag::Info, "-> Rank updates : ", counts.rank);
    logLine(LogTag::Info, "-> BP updates   : ", counts.bp);
    logLine(LogTag::Info, "-> Score updates: ", counts.score);
}

}  // namespace

Expected<void> writeReportPage(const ReportPageFrame& frame, const ReportMap& entries, const LevelNames& levels,
                               const PlayerTotals& totals, UpdateView& timeline, const HistorySource& readHistory) {
    const ReportOptions& options = frame.options;
    logLine(LogTag::Info, "Start assembling html");

    const std::string fileName = frame.outputName + ".html";
    AtomicFile file(os::pathFromUtf8(fileName));
    PageStream page([&file](std::string_view bytes) { file.write(bytes); });
    page.append(pageHead());
    appendHeader(page, frame, totals);
    page.append(lampLegend(kLegendLamps));
    const SectionCounts counts = appendDifferenceView(page, entries, levels, options);
    const bool timelinesAsData = appendTimelineViews(page, entries, levels, timeline, readHistory, options);
    // Told while a search leaves the view shown without a row.
    page.append("<p class=\"no-updates search-none\" id=\"searchNone\" role=\"status\" hidden>該当なし</p>\n");
    page.append(buildControlPanel(options));
    page.append("<div style=\"height: 40px; width: 100%;\"></div>\n</main>\n");
    page.append(pageScript(frame.outputName + ".png", "更新記録 " + reportedPeriodText(frame.period)));
    if (counts.asData || timelinesAsData) page.append(itemDataScript());
    page.append(pictureLibraryScript());
    page.append(pageEnd());
    page.flush();

    if (Expected<void> committed = commitPageFile(file, fileName); !committed) return committed;
    logSummary(counts);
    return {};
}

std::string reportedPeriodText(const Period& period) {
    switch (period.mode) {
        case ReferenceMode::Range: {
            // The range's last day, whatever time of it was picked.
            const std::string first = formatDate(period.rangeStart);
            const std::string last = formatDate(period.rangeEnd);
            return first == last ? first : first + " ~ " + last;
        }
        case ReferenceMode::LastLaunch:
            return formatDate(period.start) + " ~ ";
        default:
            return formatDate(period.start);
    }
}
