/*
 * Builds the whole clear status page as one string: head, period line, table index, lamp legend, a
 * section for each table, then the controls and scripts. For each readable table the lamps are
 * counted level by level and summed for the heading, and the same counts are then used for each
 * level's bar and list. lampImprovement decides whether the period raised a lamp and lampNow which
 * lamp a chart stands at; counts and rows both go through them, so they agree with each other.
 * Lamp kinds are indexes from best to worst, shared by the counts, the looks and the legend.
 */
#include "side_reports/clear_status_page.h"

#include <algorithm>
#include <numeric>

#include "report/assets/common.css.h"
#include "report/page_frame.h"
#include "report/report_text.h"
#include "side_reports/assets/clear_status.css.h"
#include "side_reports/assets/clear_status.js.h"

namespace {

// The lamp each kind is shown as: ASSIST stands for both assist lamps.
constexpr std::array<std::int32_t, kLampKinds> kKindLamps{Max,  Perfect, FullCombo,  ExHard, Hard,
                                                          Normal, Easy,  AssistEasy, Failed, NoPlay};

// Goes from a kind back to a lamp, the reverse of lampKindOf. The order of kKindLamps must match
// the numbers returned there, or counts would appear under the wrong name and colour.
LampLook kindLook(std::size_t kind) {
    return lampLook(kKindLamps[kind]);
}
// Also the limit of what counts as cleared: LampCounts::cleared sums the kinds from 0 up to and
// including this one, so moving it changes every clear rate.
constexpr std::size_t kEasyKind = 6;
constexpr std::size_t kNoPlayKind = kLampKinds - 1;

// A starting capacity of 1 MiB that spares repeated reallocation while the page is appended to; a
// larger page still grows past it.
constexpr std::size_t kPageReserve = 1 << 20;

constexpr std::string_view kHeadBeforeStyle =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "    <meta charset=\"UTF-8\">\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
    "    <title>クリア状況</title>\n";
constexpr std::string_view kHeadAfterStyle =
    "\n"
    "    </style>\n"
    "</head>\n"
    "<body>\n"
    "<main class=\"container\">\n"
    "<h1>クリア状況</h1>\n";
constexpr std::string_view kPageEnd = "</body>\n</html>\n";
// Beside each table's heading: that table alone as a picture, headed by the page's name and period.
constexpr std::string_view kTablePictureButton =
    "<button class=\"table-picture-btn\" type=\"button\" data-html2canvas-ignore=\"true\" "
    "onclick=\"saveTablePicture(this)\">この表を画像として保存</button></div>\n";

// The lamp a chart stands at: its best, or the period's rise where the player's best has not
// caught up with it yet.
std::int32_t lampNow(const Standing& best, const ReportEntry* improvement) {
    // Compares lamp values directly, so it relies on a better lamp having the larger number, as do
    // the sorting of the rows and the test in lampImprovement.
    return improvement != nullptr ? std::max(best.clear, improvement->clear) : best.clear;
}

// Rounds to the nearest tenth in whole numbers: adding half of the divisor rounds the division.
// For 2 of 3, (2000 + 1) / 3 is 667, shown as 66.7%. An empty level or table gives 0.0% instead of
// dividing by zero, and 64 bits hold the part times 1000.
std::string percentText(std::int32_t part, std::int32_t whole) {
    if (whole <= 0) return "0.0%";
    const std::int64_t tenths = (std::int64_t{part} * 1000 + whole / 2) / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// Adds only the plus. Zero gets no sign, and a negative value is handed to formatThousands as it
// is.
std::string signedText(std::int32_t value) {
    std::string text = value > 0 ? "+" : "";
    return text.append(formatThousands(value));
}

// A swatch beside the name it colours: the name says it to screen readers.
void appendSwatch(std::string& page, const LampLook& look) {
    page.append("<span class=\"swatch ").append(look.cssClass).append("\" aria-hidden=\"true\"></span>");
}

// Links to each table, for a page too long to scroll through; the picture leaves them out.
void appendTableIndex(std::string& page, const std::vector<TableListing>& listings) {
    if (listings.empty()) return;
    page.append("<nav class=\"table-index\" aria-label=\"難易度表\" data-html2canvas-ignore=\"true\">\n<ul>\n");
    for (std::size_t index = 0; index < listings.size(); ++index) {
        // Links count from 1 and must match the ids appendTable makes: the first table is "table1"
        // in both. Unreadable tables have their id too, so their links also lead somewhere.
        page.append("    <li><a href=\"#table")
            .append(std::to_string(index + 1))
            .append("\">")
            .append(escapeHtml(listings[index].name))
            .append("</a></li>\n");
    }
    page.append("</ul>\n</nav>\n");
}

void appendBar(std::string& page, std::string_view label, const LampCounts& counts) {
    // Collects the bar's spoken description unescaped; it is escaped once, as a whole, when it
    // goes into aria-label.
    std::string description(label);
    for (std::size_t kind = 0; kind < kLampKinds; ++kind) {
        if (counts.charts[kind] == 0) continue;
        // The text is still as long as the label only before the first kind is added, so that one
        // follows ": " and later ones follow ", ".
        description.append(description.size() == label.size() ? ": " : ", ")
            .append(kindLook(kind).name)
            .append(" ")
            .append(formatThousands(counts.charts[kind]));
    }
    page.append("    <div class=\"bar\" role=\"img\" aria-label=\"").append(escapeHtml(description)).append("\">");
    // Each segment grows in proportion to its count: with counts 3 and 1 the first takes three
    // quarters of the space the segments share out. Kinds without charts get no segment.
    for (std::size_t kind = 0; kind < kLampKinds; ++kind) {
        const std::int32_t count = counts.charts[kind];
        if (count == 0) continue;
        page.append("<span class=\"segment ")
            .append(kindLook(kind).cssClass)
            .append("\" style=\"flex-grow: ")
            .append(std::to_string(count))
            .append("\" data-count=\"")
            .append(std::to_string(count))
            .append("\" title=\"")
            .append(kindLook(kind).name)
            .append(" ")
            .append(formatThousands(count))
            .append("\"></span>");
    }
    page.append("</div>\n");
}

// Every lamp kind that has charts or changed, with its change in brackets.
void appendCounts(std::string& page, const LampCounts& counts) {
    page.append("    <ul class=\"counts\">\n");
    for (std::size_t kind = 0; kind < kLampKinds; ++kind) {
        // A kind that has just become empty is kept: when the only FAILED chart of a level rises,
        // its entry shows 0 with (-1) beside it.
        if (counts.charts[kind] == 0 && counts.change[kind] == 0) continue;
        page.append("        <li>");
        appendSwatch(page, kindLook(kind));
        page.append(kindLook(kind).name).append(" ").append(formatThousands(counts.charts[kind]));
        if (counts.change[kind] != 0) {
            page.append(" <span class=\"change ")
                .append(counts.change[kind] > 0 ? "up" : "down")
                .append("\">(")
                .append(signedText(counts.change[kind]))
                .append(")</span>");
        }
        page.append("</li>\n");
    }
    page.append("    </ul>\n");
}

// One row of a chart or course list: title, lamp, BP and score rank.
void appendStandingRow(std::string& page, std::string_view title, const Standing& best, std::int32_t lamp,
                       bool improved) {
    // The lamp comes separately from the player's best because lampNow may put it ahead of
    // best.clear; BP and rank are still taken from the best itself.
    page.append(improved ? "        <tr class=\"improved\">" : "        <tr>");
    page.append("<td class=\"title\">").append(escapeHtml(title)).append("</td><td class=\"lamp\">");
    appendSwatch(page, lampLook(lamp));
    page.append(lampLook(lamp).name);
    if (improved) page.append(" <span class=\"up-mark\">UP</span>");
    page.append("</td><td class=\"bp\">");
    // A chart never played to the end has a score row but nothing to show yet.
    const bool played = lamp != NoPlay;
    page.append(played && best.bp != kUnknownBp ? std::to_string(best.bp) : "-");
    page.append("</td><td class=\"rank\">");
    // Needs a real score and a positive note count; without either the rank is a dash, like an
    // unknown BP.
    page.append(played && best.score >= 0 && best.notes > 0 ? scoreRankText(best.score, best.notes) : "-");
    page.append("</td></tr>\n");
}

constexpr std::string_view kListHead =
    "<table class=\"charts\">\n"
    "        <thead><tr><th scope=\"col\">タイトル</th><th scope=\"col\">ランプ</th><th scope=\"col\">BP</th>"
    "<th scope=\"col\">ランク</th></tr></thead>\n"
    "        <tbody>\n";
constexpr std::string_view kListTail = "        </tbody>\n    </table>\n";

// The level's charts, best lamp first and charts not played last; equal lamps keep the table's
// order.
void appendChartList(std::string& page, const std::vector<ListedChart>& charts, const ReportMap& improvements) {
    // Points into the chart list and the improvements, neither of which is changed while the rows
    // exist. The lamp is worked out once, so sorting and display use the same value.
    struct Row {
        const ListedChart* chart;
        const ReportEntry* improvement;
        std::int32_t lamp;
    };
    std::vector<Row> rows;
    rows.reserve(charts.size());
    for (const ListedChart& chart : charts) {
        const ReportEntry* improvement = lampImprovement(improvements, chart.md5);
        rows.push_back({&chart, improvement, lampNow(chart.best, improvement)});
    }
    // Sorts by lamp value, not by kind, so the two assist lamps stay apart here although the
    // counts join them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.lamp > b.lamp; });
    page.append("    <details>\n        <summary>譜面一覧</summary>\n    ").append(kListHead);
    for (const Row& row : rows) {
        appendStandingRow(page, row.chart->title, row.chart->best, row.lamp, row.improvement != nullptr);
    }
    page.append(kListTail).append("    </details>\n");
}

// The counts must be those countLamps gave for this same level. Each chart is counted under
// exactly one kind, so their total is the number of charts listed.
void appendLevel(std::string& page, const ListedLevel& level, const LampCounts& counts, const ReportMap& improvements) {
    page.append(counts.changed() ? "<div class=\"level changed\">\n" : "<div class=\"level\">\n");
    page.append("    <div class=\"level-head\"><span class=\"level-label\">")
        .append(escapeHtml(level.label))
        .append("</span><span class=\"level-count\">")
        .append(formatThousands(counts.total()))
        .append("譜面</span><span class=\"clear-rate\">クリア率 ")
        .append(percentText(counts.cleared(), counts.total()))
        .append("</span>");
    if (counts.changed()) page.append("<span class=\"changed-mark\">更新あり</span>");
    page.append("</div>\n");
    appendBar(page, level.label, counts);
    appendCounts(page, counts);
    appendChartList(page, level.charts, improvements);
    page.append("</div>\n");
}

void appendCourses(std::string& page, const std::vector<ListedCourse>& courses, const ReportMap& improvements) {
    if (courses.empty()) return;
    page.append("<div class=\"courses\">\n    <h3>段位・コース</h3>\n    ").append(kListHead);
    for (const ListedCourse& course : courses) {
        // Courses appear only as rows: they are not part of the lamp counts, the total or the
        // clear rate of the table.
        const ReportEntry* improvement = course.key.empty() ? nullptr : lampImprovement(improvements, course.key);
        appendStandingRow(page, course.name, course.best, lampNow(course.best, improvement), improvement != nullptr);
    }
    page.append(kListTail).append("</div>\n");
}

void appendTable(std::string& page, const TableListing& listing, std::size_t index, const ReportMap& improvements) {
    const std::string id = "table" + std::to_string(index + 1);
    page.append("<section class=\"table\" aria-labelledby=\"").append(id).append("\">\n");
    page.append("<div class=\"table-head\"><h2 id=\"").append(id).append("\">").append(escapeHtml(listing.name));
    // The heading and its wrapper are still open at this point. This branch closes them and the
    // section itself; on the other path the summary closes the h2 and kTablePictureButton ends
    // with the wrapper's closing tag.
    if (!listing.readable) {
        page.append("</h2></div>\n<p class=\"unreadable\">この難易度表を読み込めませんでした。</p>\n</section>\n");
        return;
    }
    // Levels are counted before any is written because the heading shows the table's totals first.
    // The results are kept in level order and picked up again by index below.
    std::vector<LampCounts> levels;
    LampCounts counts;
    for (const ListedLevel& level : listing.levels) {
        levels.push_back(countLamps(level.charts, improvements));
        // Only the charts are summed: the heading shows a total and a clear rate but no changes,
        // so the table's change array stays zero.
        for (std::size_t kind = 0; kind < kLampKinds; ++kind) counts.charts[kind] += levels.back().charts[kind];
    }
    page.append(" <span class=\"table-summary\">")
        .append(formatThousands(counts.total()))
        .append("譜面 / クリア率 ")
        .append(percentText(counts.cleared(), counts.total()))
        .append("</span></h2>")
        .append(kTablePictureButton);
    for (std::size_t level = 0; level < listing.levels.size(); ++level) {
        appendLevel(page, listing.levels[level], levels[level], improvements);
    }
    appendCourses(page, listing.courses, improvements);
    page.append("</section>\n");
}

}  // namespace

// Both assist lamps share kind 7, and a value not listed here counts as not played, so the result
// is always a valid index into the count arrays.
std::size_t lampKindOf(std::int32_t clear) {
    switch (clear) {
        case Max:
            return 0;
        case Perfect:
            return 1;
        case FullCombo:
            return 2;
        case ExHard:
            return 3;
        case Hard:
            return 4;
        case Normal:
            return 5;
        case Easy:
            return kEasyKind;
        case AssistEasy:
        case LightAssistEasy:
            return 7;
        case Failed:
            return 8;
        default:
            return kNoPlayKind;
    }
}

// The pointer leads into the map and is valid only while that entry stays there. An entry whose
// lamp did not rise gives nullptr, so a chart that improved only its BP or score is not marked as
// improved.
const ReportEntry* lampImprovement(const ReportMap& improvements, const std::string& key) {
    if (key.empty()) return nullptr;
    const auto found = improvements.find(key);
    if (found == improvements.end() || found->second.clear <= found->second.oldClear) return nullptr;
    return &found->second;
}

bool LampCounts::changed() const {
    // Looks at each kind by itself, since the changes always add up to zero: countLamps takes one
    // away for each one it adds.
    return std::any_of(change.begin(), change.end(), [](std::int32_t value) { return value != 0; });
}

std::int32_t LampCounts::total() const {
    return std::accumulate(charts.begin(), charts.end(), 0);
}

std::int32_t LampCounts::cleared() const {
    // The end is exclusive, hence the + 1: kinds 0 to 6 are summed, and ASSIST, FAILED and NO PLAY
    // are left out.
    return std::accumulate(charts.begin(), charts.begin() + kEasyKind + 1, 0);
}

// A chart raised from FAILED to HARD whose best is HARD adds one to charts[4] and change[4] and
// takes one from change[8]. If its best is EX HARD, it moves to kind 3 instead, because the
// current lamp decides and not the one in the record.
LampCounts countLamps(const std::vector<ListedChart>& charts, const ReportMap& improvements) {
    LampCounts counts;
    for (const ListedChart& chart : charts) {
        const ReportEntry* improvement = lampImprovement(improvements, chart.md5);
        const std::size_t now = lampKindOf(lampNow(chart.best, improvement));
        ++counts.charts[now];
        if (improvement == nullptr) continue;
        const std::size_t before = lampKindOf(improvement->oldClear);
        // A rise from one assist lamp to the other stays within kind 7, so it changes no count,
        // although the chart's row is still marked UP.
        if (before == now) continue;
        ++counts.change[now];
        --counts.change[before];
    }
    return counts;
}

// The period text is escaped for the paragraph but passed to pictureScript as it is, within the
// picture's heading. With no tables chosen, the index is left out and a message takes the place of
// the sections.
std::string renderClearStatus(const std::vector<TableListing>& listings, const ReportMap& improvements,
                              std::string_view periodText, std::string_view pictureName) {
    std::string page;
    page.reserve(kPageReserve);
    page.append(kHeadBeforeStyle)
        .append("    <style>\n")
        .append(kClearStatusCss)
        .append("\n")
        .append(kCommonCss)
        .append(kHeadAfterStyle);
    page.append("<p class=\"period\">( ) 内は ").append(escapeHtml(periodText)).append(" の更新による増減</p>\n");
    appendTableIndex(page, listings);
    page.append(lampLegend(kKindLamps));
    for (std::size_t index = 0; index < listings.size(); ++index) appendTable(page, listings[index], index, improvements);
    if (listings.empty()) page.append("<p class=\"unreadable\">表示する難易度表が選ばれていません。</p>\n");
    page.append("<div class=\"control-panel\" id=\"controlPanel\" data-html2canvas-ignore=\"true\">\n")
        .append(saveMenu())
        .append("</div>\n</main>\n")
        .append(scriptElement(pictureScript(pictureName, "クリア状況 " + std::string(periodText)) + "\n\n" +
                              std::string(kClearStatusJs)))
        .append(pictureLibraryScript())
        .append(kPageEnd);
    return page;
}
