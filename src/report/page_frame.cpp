#include "report/page_frame.h"

#include "report/assets/html2canvas.LICENSE.h"
#include "report/assets/html2canvas.min.js.h"
#include "report/assets/item_data.js.h"
#include "report/assets/common.css.h"
#include "report/assets/page.css.h"
#include "report/assets/page.js.h"
#include "report/assets/picture.js.h"
#include "report/report_text.h"

namespace {

// In the style sheet (kPageCss), blocks that are wider than the window are centred with auto
// margins, which fall back to the left edge where alignment would push them past it, out of reach
// of the scroll bar. The BP and score rows colour their new values inline; a highlighted row
// darkens those colours (matched by their inline style) so that they stay readable on the yellow.
// html2canvas rewrites the inline styles of the copy it draws, which then spell the colours as
// rgb(): both spellings are matched.
constexpr std::string_view kHeadBeforeStyle = R"html(<!DOCTYPE html>
<html lang="ja">
<head>
    <meta charset="UTF-8">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>更新記録</title>
)html";

constexpr std::string_view kStyleStart = "    <style>\n";

constexpr std::string_view kHeadAfterStyle = R"html(
    </style>
</head>
<body>
<main class="container">
)html";

constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// The picture script leaves the picture's name and caption to the writer: these texts, each inside
// a string literal, the name first.
constexpr std::string_view kPictureNamePlaceholder = "@pictureName@";
constexpr std::string_view kPictureCaptionPlaceholder = "@pictureCaption@";
constexpr std::size_t kPictureNameAt = kPictureJs.find(kPictureNamePlaceholder);
constexpr std::size_t kPictureCaptionAt = kPictureJs.find(kPictureCaptionPlaceholder);
static_assert(kPictureNameAt != std::string_view::npos &&
                  kPictureJs.rfind(kPictureNamePlaceholder) == kPictureNameAt,
              "the picture script names the picture in exactly one place");
static_assert(kPictureCaptionAt != std::string_view::npos && kPictureCaptionAt > kPictureNameAt &&
                  kPictureJs.rfind(kPictureCaptionPlaceholder) == kPictureCaptionAt,
              "the picture script takes its caption in exactly one place, after the name");

// The text as the content of a double-quoted script string: no quote, backslash or line break
// can end it early and no "</script>" can close the element.
std::string scriptStringContent(std::string_view text) {
    std::string content;
    content.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                content += "\\\\";
                break;
            case '"':
                content += "\\\"";
                break;
            case '<':
                content += "\\x3c";
                break;
            case '\n':
                content += "\\n";
                break;
            case '\r':
                content += "\\r";
                break;
            default:
                content += c;
                break;
        }
    }
    return content;
}

}  // namespace

std::string scriptElement(std::string_view script) {
    return std::string("<script>\n").append(script).append("\n</script>\n");
}

std::string pictureLibraryScript() {
    // The licence asks to go wherever the library goes; the library's own banner leads its text.
    return std::string("<script>\n/*\n")
        .append(kHtml2canvasLicence)
        .append("\n*/\n")
        .append(kHtml2canvasJs)
        .append("\n</script>\n");
}

std::string pictureScript(std::string_view pictureName, std::string_view pictureCaption) {
    const std::size_t afterName = kPictureNameAt + kPictureNamePlaceholder.size();
    return std::string(kPictureJs.substr(0, kPictureNameAt))
        .append(scriptStringContent(pictureName))
        .append(kPictureJs.substr(afterName, kPictureCaptionAt - afterName))
        .append(scriptStringContent(pictureCaption))
        .append(kPictureJs.substr(kPictureCaptionAt + kPictureCaptionPlaceholder.size()));
}

std::string pageHead() {
    return std::string(kHeadBeforeStyle)
        .append(kStyleStart)
        .append(kPageCss)
        .append("\n")
        .append(kCommonCss)
        .append(kHeadAfterStyle);
}

std::string lampLegend(std::span<const std::int32_t> lamps) {
    std::string legend = "<ul class=\"lamp-legend\" aria-label=\"ランプの色\">\n";
    for (const std::int32_t lamp : lamps) {
        const LampLook look = lampLook(lamp);
        legend.append("    <li><span class=\"swatch ")
            .append(look.cssClass)
            .append("\" aria-hidden=\"true\"></span>")
            .append(look.name)
            .append("</li>\n");
    }
    return legend.append("</ul>\n");
}

std::string itemDataScript() {
    return scriptElement(kItemDataJs);
}

std::string_view pageEnd() {
    return kPageEnd;
}

namespace {

struct ViewButton {
    std::string_view id;
    std::string_view label;
};

void appendViewButton(std::string& panel, const ViewButton& view, bool current) {
    panel.append("            <button class=\"control-btn view-btn\" type=\"button\" data-view=\"")
        .append(view.id)
        .append(current ? "\" aria-pressed=\"true\"" : "\" aria-pressed=\"false\"")
        .append(" onclick=\"showView('")
        .append(view.id)
        .append("')\">")
        .append(view.label)
        .append("</button>\n");
}

// Every view the options ask for, the difference view marked as the one shown; the page script
// takes out the buttons of views that came out empty.
void appendViewSwitch(std::string& panel, const ReportOptions& options) {
    panel.append("        <div class=\"view-switch\" id=\"viewSwitch\" role=\"group\" aria-label=\"表示\">\n");
    appendViewButton(panel, {"diffView", "差分リスト"}, true);
    if (options.diffTimeline) appendViewButton(panel, {"timelineView", "差分タイムライン"}, false);
    if (options.historyTimeline) appendViewButton(panel, {"historyTimelineView", "全件タイムライン"}, false);
    panel.append("        </div>\n");
}

// The field says how it matches, in its hint while it is in use: a title by any part of it, a level
// only by its whole label.
constexpr std::string_view kSearch =
    "        <input type=\"search\" class=\"search-field\" id=\"searchField\" placeholder=\"曲名・難易度\" "
    "aria-label=\"曲名・難易度で絞り込み\" aria-describedby=\"searchHint\" oninput=\"searchRows(this.value)\">\n";
constexpr std::string_view kSearchHint =
    "        <p class=\"search-hint\" id=\"searchHint\">曲名は一部が合えば、難易度は表記がすべて合えば残ります"
    " (★1 は ★12 に合いません)</p>\n";

// The score rows' EX scores and rates; the page script presses it where the screen has room.
constexpr std::string_view kScoreNumbers =
    "        <button class=\"control-btn\" id=\"scoreNumbersBtn\" type=\"button\" aria-pressed=\"false\" "
    "onclick=\"toggleScoreNumbers()\">EXスコア</button>\n";

constexpr std::string_view kEdit =
    "        <button class=\"control-btn\" id=\"editBtn\" type=\"button\" aria-pressed=\"false\" "
    "onclick=\"toggleMode()\">レイアウト編集</button>\n";

// The copy button stays hidden where the browser cannot put a picture on the clipboard.
constexpr std::string_view kSaveMenu =
    "        <div class=\"save-menu\">\n"
    "            <button class=\"control-btn\" id=\"saveBtn\" type=\"button\" aria-expanded=\"false\" "
    "aria-controls=\"saveChoices\" onclick=\"toggleSaveMenu()\">画像として保存</button>\n"
    "            <div class=\"save-choices\" id=\"saveChoices\" hidden>\n"
    "                <button class=\"control-btn\" type=\"button\" onclick=\"takeScreenshot('single')\">1枚の画像</button>\n"
    "                <button class=\"control-btn\" type=\"button\" onclick=\"takeScreenshot('split')\">"
    "分割した画像 (高さ2000px以下)</button>\n"
    "                <button class=\"control-btn\" type=\"button\" id=\"copyPictureBtn\" hidden "
    "onclick=\"takeScreenshot('copy')\">クリップボードにコピー</button>\n"
    "            </div>\n"
    "        </div>\n";

constexpr std::string_view kEditHint =
    "        <p class=\"edit-hint\">隠す行をクリック(タップ)で選び、もう一度「レイアウト編集」を押すと隠れます</p>\n";

}  // namespace

std::string buildControlPanel(const ReportOptions& options) {
    std::string panel =
        "\n    <div class=\"control-panel\" id=\"controlPanel\" data-html2canvas-ignore=\"true\">\n";
    if (options.diffTimeline || options.historyTimeline) appendViewSwitch(panel, options);
    if (options.scoreSection) panel.append(kScoreNumbers);
    panel.append(kSearch).append(kEdit).append(kSaveMenu).append(kSearchHint).append(kEditHint).append("    </div>\n");
    return panel;
}

std::string_view saveMenu() {
    return kSaveMenu;
}

std::string pageScript(std::string_view pictureName, std::string_view pictureCaption) {
    return scriptElement(
        std::string(kPageJs).append("\n\n").append(pictureScript(pictureName, pictureCaption)));
}
