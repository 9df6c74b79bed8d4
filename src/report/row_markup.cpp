#include "report/row_markup.h"

#include "report/report_text.h"

std::optional<bool> lampOption(std::int32_t lamp, const ReportOptions& options) {
    switch (lamp) {
        case Max:
            return options.lampMax;
        case Perfect:
            return options.lampPerfect;
        case FullCombo:
            return options.lampFullCombo;
        case ExHard:
            return options.lampExHard;
        case Hard:
            return options.lampHard;
        case Normal:
            return options.lampNormal;
        case Easy:
            return options.lampEasy;
        case LightAssistEasy:
            return options.lampAssistEasy;
        case Failed:
            return options.lampFailed;
        default:
            return std::nullopt;
    }
}

void appendLampBoxes(PageStream& text, std::int32_t oldClear, std::int32_t clear) {
    text.append("<span class=\"lamp-box\" style=\"")
        .append(lampBoxStyle(oldClear))
        .append("\"></span>→<span class=\"lamp-box\" style=\"")
        .append(lampBoxStyle(clear))
        .append("\"></span>");
}

void appendListRowStart(PageStream& page, const ReportEntry& entry) {
    page.append(
            "<li onclick=\"toggleRowSelection(this, event)\" oncontextmenu=\"toggleHighlight(this, event)\">")
        .append(kRowCheckbox)
        .append("<span class=\"levels\">");
    appendJoinedLevels(page, entry.levels);
}
