#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "config/settings.h"

class QCheckBox;
class QLineEdit;

// The second tab page, "詳細設定": the report's sections and details (ReportOptions) and the
// output file name template, a check box for each of kReportOptionBoxes. It keeps no state of its
// own: the dialog's presenter fills the controls and reads them back. Enter and Escape do nothing
// here.
class CTab1Page2Dlg final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTab1Page2Dlg)

public:
    explicit CTab1Page2Dlg(QWidget* parent = nullptr);

    // Every box checked for an option that is on.
    ReportOptions reportOptions() const;
    void showReportOptions(const ReportOptions& options);
    // The output-name edit's text (UTF-8), as typed.
    std::string outputNameText() const;
    void setOutputNameText(const std::string& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct OptionBox {
        bool ReportOptions::*field;
        QCheckBox* box;
    };

    std::vector<OptionBox> m_optionBoxes;
    QLineEdit* m_outputNameEdit = nullptr;
};
