#pragma once

#include "config/settings.h"

// Where an option's check box stands on the options page: in the group of report items (three
// columns: lamps from the top down, then the two sections, then the score ranks) or in the grid
// of details below it.
enum class OptionArea { ItemGroup, Details };

// One check box of the options page: the ReportOptions member it shows, its text (UTF-8), the
// name tests find it by and its cell in its area.
struct ReportOptionBox {
    bool ReportOptions::*field;
    const char* text;
    const char* objectName;
    OptionArea area;
    int row;
    int column;
};

// Every option box, in the order a page creates them (its tab order).
inline constexpr ReportOptionBox kReportOptionBoxes[] = {
    {&ReportOptions::lampMax, "Max", "lampMaxCheckBox", OptionArea::ItemGroup, 0, 0},
    {&ReportOptions::lampPerfect, "Perfect", "lampPerfectCheckBox", OptionArea::ItemGroup, 1, 0},
    {&ReportOptions::lampFullCombo, "Full Combo", "lampFullComboCheckBox", OptionArea::ItemGroup, 2, 0},
    {&ReportOptions::lampExHard, "EX Hard", "lampExHardCheckBox", OptionArea::ItemGroup, 3, 0},
    {&ReportOptions::lampHard, "Hard", "lampHardCheckBox", OptionArea::ItemGroup, 4, 0},
    {&ReportOptions::lampNormal, "Normal", "lampNormalCheckBox", OptionArea::ItemGroup, 5, 0},
    {&ReportOptions::lampEasy, "Easy", "lampEasyCheckBox", OptionArea::ItemGroup, 0, 1},
    {&ReportOptions::lampAssistEasy, "A-Easy", "lampAssistEasyCheckBox", OptionArea::ItemGroup, 1, 1},
    {&ReportOptions::lampFailed, "Failed", "lampFailedCheckBox", OptionArea::ItemGroup, 2, 1},
    {&ReportOptions::bpSection, "BP", "bpSectionCheckBox", OptionArea::ItemGroup, 3, 1},
    {&ReportOptions::scoreSection, "Score", "scoreSectionCheckBox", OptionArea::ItemGroup, 4, 1},
    {&ReportOptions::rankMaxMinus, "Max-", "rankMaxMinusCheckBox", OptionArea::ItemGroup, 0, 2},
    {&ReportOptions::rankAaa, "AAA", "rankAaaCheckBox", OptionArea::ItemGroup, 1, 2},
    {&ReportOptions::rankAa, "AA", "rankAaCheckBox", OptionArea::ItemGroup, 2, 2},
    {&ReportOptions::rankA, "A", "rankACheckBox", OptionArea::ItemGroup, 3, 2},
    {&ReportOptions::mergeFcAndAbove, "FC以上のランプをまとめる", "mergeFcAndAboveCheckBox",
     OptionArea::Details, 0, 0},
    {&ReportOptions::showTotalNotes, "累計ノーツ数を表示する", "showTotalNotesCheckBox", OptionArea::Details,
     1, 0},
    {&ReportOptions::showPlayTime, "プレイ時間を表示する", "showPlayTimeCheckBox", OptionArea::Details, 2, 0},
    {&ReportOptions::showLampTransition, "ランプ推移の表示", "showLampTransitionCheckBox",
     OptionArea::Details, 0, 1},
    {&ReportOptions::showMinBp, "各楽曲の最小BPを表示する", "showMinBpCheckBox", OptionArea::Details, 1, 1},
    {&ReportOptions::showBestScore, "各楽曲の最高スコアを表示する", "showBestScoreCheckBox",
     OptionArea::Details, 2, 1},
    {&ReportOptions::diffTimeline, "更新差分のタイムラインを有効にする", "diffTimelineCheckBox",
     OptionArea::Details, 3, 0},
    {&ReportOptions::historyTimeline, "全履歴のタイムラインを有効にする", "historyTimelineCheckBox",
     OptionArea::Details, 3, 1},
};
