/*
 * Builds a page of check boxes from the kReportOptionBoxes table and moves their states to and
 * from a ReportOptions value. The constructor pairs each box with a pointer to the bool member it
 * stands for; reportOptions and showReportOptions loop over those pairs, so neither has to name an
 * option.
 */
#include "ui/options_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialog/report_option_boxes.h"
#include "ui/controls.h"
#include "ui/qt_text.h"

CTab1Page2Dlg::CTab1Page2Dlg(QWidget* parent) : QWidget(parent) {
    setObjectName("optionsPage");
    auto* itemGroup = new QGroupBox(QString::fromUtf8("集計する項目"), this);
    itemGroup->setObjectName("reportItemsGroupBox");
    auto* itemGrid = new QGridLayout(itemGroup);
    auto* detailGrid = new QGridLayout;
    for (const ReportOptionBox& place : kReportOptionBoxes) {
        QCheckBox* box = createCheckBox(place.text, place.objectName, this);
        (place.area == OptionArea::ItemGroup ? itemGrid : detailGrid)
            ->addWidget(box, place.row, place.column);
        m_optionBoxes.push_back({place.field, box});
    }
    // rowCount() is one past the last row in use, so the stretch falls on an empty row and pushes
    // the boxes to the top of the group.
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

// A field that no box stands for stays as default construction left it.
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

// Keys that the focused control leaves unused arrive here. Accepting these three stops them from
// travelling on to the dialog, where Escape would start closing the window.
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
