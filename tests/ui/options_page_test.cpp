/*
 * Checks the report options page against a table that pairs check boxes with the label they show
 * and the ReportOptions member they edit. The first test walks that table and drives both
 * directions for one box at a time: options given to the page must tick the box, and a click on
 * the box must come back through reportOptions(). The second test covers the layout and the output
 * name field, which the table leaves out.
 */
#include "ui/options_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/dialog_fixture.h"

namespace {

// One check box to test. The member pointer lets a single loop body read and write whichever
// option the box stands for.
struct OptionBoxCase {
    const char* objectName;
    const char* text;
    bool ReportOptions::*field;
};

// An option without a row here goes untested by the loop, and allOff() would leave it at its
// default.
constexpr OptionBoxCase kBoxes[] = {
    {"lampMaxCheckBox", "Max", &ReportOptions::lampMax},
    {"lampPerfectCheckBox", "Perfect", &ReportOptions::lampPerfect},
    {"lampFullComboCheckBox", "Full Combo", &ReportOptions::lampFullCombo},
    {"lampExHardCheckBox", "EX Hard", &ReportOptions::lampExHard},
    {"lampHardCheckBox", "Hard", &ReportOptions::lampHard},
    {"lampNormalCheckBox", "Normal", &ReportOptions::lampNormal},
    {"lampEasyCheckBox", "Easy", &ReportOptions::lampEasy},
    {"lampAssistEasyCheckBox", "A-Easy", &ReportOptions::lampAssistEasy},
    {"lampFailedCheckBox", "Failed", &ReportOptions::lampFailed},
    {"bpSectionCheckBox", "BP", &ReportOptions::bpSection},
    {"scoreSectionCheckBox", "Score", &ReportOptions::scoreSection},
    {"rankMaxMinusCheckBox", "Max-", &ReportOptions::rankMaxMinus},
    {"rankAaaCheckBox", "AAA", &ReportOptions::rankAaa},
    {"rankAaCheckBox", "AA", &ReportOptions::rankAa},
    {"rankACheckBox", "A", &ReportOptions::rankA},
    {"mergeFcAndAboveCheckBox", "FC以上のランプをまとめる", &ReportOptions::mergeFcAndAbove},
    {"showTotalNotesCheckBox", "累計ノーツ数を表示する", &ReportOptions::showTotalNotes},
    {"showPlayTimeCheckBox", "プレイ時間を表示する", &ReportOptions::showPlayTime},
    {"showLampTransitionCheckBox", "ランプ推移の表示", &ReportOptions::showLampTransition},
    {"showMinBpCheckBox", "各楽曲の最小BPを表示する", &ReportOptions::showMinBp},
    {"showBestScoreCheckBox", "各楽曲の最高スコアを表示する", &ReportOptions::showBestScore},
    {"diffTimelineCheckBox", "更新差分のタイムラインを有効にする", &ReportOptions::diffTimeline},
    {"historyTimelineCheckBox", "全履歴のタイムラインを有効にする", &ReportOptions::historyTimeline},
};

ReportOptions allOff() {
    ReportOptions options;
    for (const OptionBoxCase& box : kBoxes) options.*box.field = false;
    return options;
}

using OptionsPageTest = DialogTest;

}  // namespace

TEST_F(OptionsPageTest, EachOptionBoxShowsAndSetsItsOwnOption) {
    CTab1Page2Dlg page;
    showActive(page);
    for (const OptionBoxCase& c : kBoxes) {
        SCOPED_TRACE(c.objectName);
        auto* box = child<QCheckBox>(page, c.objectName);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));

        // With a single option on, a box wired to another option's field stays unticked and fails.
        ReportOptions one = allOff();
        one.*c.field = true;
        page.showReportOptions(one);
        EXPECT_TRUE(box->isChecked());

        // Everything is switched off first so that the click turns the box on. Comparing the whole
        // struct also catches a click that changes a second option.
        page.showReportOptions(allOff());
        clickBox(box);
        EXPECT_EQ(page.reportOptions(), one);
    }
}

TEST_F(OptionsPageTest, TheItemBoxesStandInTheirGroupAndTheOutputNameBetweenItsLabels) {
    CTab1Page2Dlg page;
    showActive(page);
    auto* group = child<QWidget>(page, "reportItemsGroupBox");
    // The 15 are the first rows of kBoxes: nine lamps, two sections and four ranks. The other
    // boxes must stay outside the group.
    EXPECT_EQ(group->findChildren<QCheckBox*>().size(), 15);
    EXPECT_EQ(child<QLabel>(page, "outputNameLabel")->text(), "出力ファイル名");
    EXPECT_EQ(child<QLabel>(page, "outputSuffixLabel")->text(), ".html (.png)");
    page.setOutputNameText("週報_{y}{m}{d}");
    EXPECT_EQ(child<QLineEdit>(page, "outputNameEdit")->text(), "週報_{y}{m}{d}");
    EXPECT_EQ(page.outputNameText(), "週報_{y}{m}{d}");
    // Lamps top down in the first two columns, the ranks in the third.
    const auto x = [&](const char* name) { return child<QWidget>(page, name)->x(); };
    const auto y = [&](const char* name) { return child<QWidget>(page, name)->y(); };
    // Widget positions are relative to the parent, so these comparisons hold only while the boxes
    // share one.
    EXPECT_LT(x("lampMaxCheckBox"), x("lampEasyCheckBox"));
    EXPECT_LT(x("lampEasyCheckBox"), x("rankMaxMinusCheckBox"));
    EXPECT_LT(y("lampMaxCheckBox"), y("lampNormalCheckBox"));
    EXPECT_EQ(y("lampMaxCheckBox"), y("rankMaxMinusCheckBox"));
}
