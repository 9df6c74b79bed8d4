#include "ui/options_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/qt_text.h"

namespace {

// Where a box stands: in the item group (three columns: lamps from the top down, then the two
// sections, then the score ranks) or in the grid of details below it.
enum class Area { ItemGroup, Details };

struct OptionBoxPlace {
    bool ReportOptions::*field;
    const char* text;
    const char* objectName;
    Area area;
    int row;
    int column;
};

constexpr OptionBoxPlace kOptionBoxes[] = {
    {&ReportOptions::lampMax, "Max", "lampMaxCheckBox", Area::ItemGroup, 0, 0},
    {&ReportOptions::lampPerfect, "Perfect", "lampPerfectCheckBox", Area::ItemGroup, 1, 0},
    {&ReportOptions::lampFullCombo, "Full Combo", "lampFullComboCheckBox", Area::ItemGroup, 2, 0},
    {&ReportOptions::lampExHard, "EX Hard", "lampExHardCheckBox", Area::ItemGroup, 3, 0},
    {&ReportOptions::lampHard, "Hard", "lampHardCheckBox", Area::ItemGroup, 4, 0},
    {&ReportOptions::lampNormal, "Normal", "lampNormalCheckBox", Area::ItemGroup, 5, 0},
    {&ReportOptions::lampEasy, "Easy", "lampEasyCheckBox", Area::ItemGroup, 0, 1},
    {&ReportOptions::lampAssistEasy, "A-Easy", "lampAssistEasyCheckBox", Area::ItemGroup, 1, 1},
    {&ReportOptions::lampFailed, "Failed", "lampFailedCheckBox", Area::ItemGroup, 2, 1},
    {&ReportOptions::bpSection, "BP", "bpSectionCheckBox", Area::ItemGroup, 3, 1},
    {&ReportOptions::scoreSection, "Score", "scoreSectionCheckBox", Area::ItemGroup, 4, 1},
    {&ReportOptions::rankMaxMinus, "Max-", "rankMaxMinusCheckBox", Area::ItemGroup, 0, 2},
    {&ReportOptions::rankAaa, "AAA", "rankAaaCheckBox", Area::ItemGroup, 1, 2},
    {&ReportOptions::rankAa, "AA", "rankAaCheckBox", Area::ItemGroup, 2, 2},
    {&ReportOptions::rankA, "A", "rankACheckBox", Area::ItemGroup, 3, 2},
    {&ReportOptions::mergeFcAndAbove, "FC以上のランプをまとめる", "mergeFcAndAboveCheckBox", Area::Details, 0,
     0},
    {&ReportOptions::showTotalNotes, "累計ノーツ数を表示する", "showTotalNotesCheckBox", Area::Details, 1, 0},
    {&ReportOptions::showPlayTime, "プレイ時間を表示する", "showPlayTimeCheckBox", Area::Details, 2, 0},
    {&ReportOptions::showLampTransition, "ランプ推移の表示", "showLampTransitionCheckBox", Area::Details, 0,
     1},
    {&ReportOptions::showMinBp, "各楽曲の最小BPを表示する", "showMinBpCheckBox", Area::Details, 1, 1},
    {&ReportOptions::showBestScore, "各楽曲の最高スコアを表示する", "showBestScoreCheckBox", Area::Details, 2,
     1},
    {&ReportOptions::diffTimeline, "更新差分のタイムラインを有効にする", "diffTimelineCheckBox",
     Area::Details, 3, 0},
    {&ReportOptions::historyTimeline, "全履歴のタイムラインを有効にする", "historyTimelineCheckBox",
     Area::Details, 3, 1},
};

}  // namespace

CTab1Page2Dlg::CTab1Page2Dlg(QWidget* parent) : QWidget(parent) {
    setObjectName("optionsPage");
    auto* itemGroup = new QGroupBox(QString::fromUtf8("集計する項目"), this);
    itemGroup->setObjectName("reportItemsGroupBox");
    auto* itemGrid = new QGridLayout(itemGroup);
    auto* detailGrid = new QGridLayout;
    for (const OptionBoxPlace& place : kOptionBoxes) {
        QCheckBox* box = createCheckBox(place.text, place.objectName, this);
        (place.area == Area::ItemGroup ? itemGrid : detailGrid)->addWidget(box, place.row, place.column);
        m_optionBoxes.push_back({place.field, box});
    }
    itemGrid->setRowStretch(itemGrid->rowCount(), 1);
    detailGrid->setColumnStretch(2, 1);

    m_outputNameEdit = new QLineEdit(this);
    m_outputNameEdit->setObjectName("outputNameEdit");
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(createLabel("出力ファイル名", "outputNameLabel", this));
    outputRow->addWidget(m_outputNameEdit, 1);
    outputRow->addWidget(createLabel(".html (.png)", "outputSuffixLabel", this));
    outputRow->addStretch(1);

    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(itemGroup);
    groupRow->addStretch();
    auto* page = new QVBoxLayout(this);
    page->addLayout(groupRow);
    page->addLayout(detailGrid);
    page->addSpacing(fontMetrics().height() / 2);
    page->addLayout(outputRow);
    page->addStretch();
}

ReportOptions CTab1Page2Dlg::reportOptions() const {
    ReportOptions options;
    for (const OptionBox& option : m_optionBoxes) options.*option.field = option.box->isChecked();
    return options;
}

void CTab1Page2Dlg::showReportOptions(const ReportOptions& options) {
    for (const OptionBox& option : m_optionBoxes) option.box->setChecked(options.*option.field);
}

std::string CTab1Page2Dlg::outputNameText() const {
    return fromQString(m_outputNameEdit->text());
}

void CTab1Page2Dlg::setOutputNameText(const std::string& name) {
    m_outputNameEdit->setText(toQString(name));
}

void CTab1Page2Dlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}
