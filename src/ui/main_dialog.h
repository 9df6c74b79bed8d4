#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "dialog/dialog_presenter.h"
#include "dialog/dialog_view.h"
#include "ui/wait_cursor.h"

class CTab1Page1Dlg;
class CTab1Page2Dlg;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

// The program's window in dialog mode: the two tab pages, the backend chooser, the auto-open
// and auto-close choices, and the buttons that save the settings ("設定を保存") and save then
// write the update record ("html出力"). It is the Qt view of the dialog's presenter: it shows and
// reads the controls and hands every button, key and choice to the presenter, which decides
// what happens. Closing it ends the program.
class CLampwrightDlg final : public QDialog, private DialogView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLampwrightDlg)

public:
    // Shows the loaded settings.
    explicit CLampwrightDlg(QWidget* parent = nullptr);

    DialogPresenter& presenter() { return m_presenter; }

    // Escape and the title bar's close button: the presenter may keep the window open.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The first time: the window takes the size it asks for, shrunk where the screen is smaller
    // (its pages then scroll), centred on the screen.
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void connectHandlers();

    void setBackendChoices(const std::vector<std::string>& names) override;
    int backendIndex() const override;
    void setBackendIndex(int index) override;
    bool openOutputChecked() const override;
    void setOpenOutputChecked(bool checked) override;
    bool autoCloseChecked() const override;
    void setAutoCloseChecked(bool checked) override;
    ReportOptions reportOptions() const override;
    void showReportOptions(const ReportOptions& options) override;
    std::string outputNameText() const override;
    void setOutputNameText(const std::string& name) override;
    std::string folderEditText() const override;
    void setFolderEditText(const std::string& folder) override;
    void setFolderCaption(const std::string& caption, const std::string& hint) override;
    void setSearchStatus(const std::string& text) override;
    void clearFoundLines() override;
    void addFoundLine(const std::string& name) override;
    void setFoundLinesRedraw(bool enabled) override;
    std::optional<std::string> selectedFoundLine() const override;
    void showChosenLines(const std::vector<std::string>& names, int selected) override;
    int selectedChosenLine() const override;
    bool chosenListHolds(const std::string& name) const override;
    std::optional<ReferenceMode> checkedReference() const override;
    void setCheckedReference(ReferenceMode mode) override;
    std::int64_t startDate() const override;
    void setStartDate(std::int64_t time) override;
    std::int64_t endDate() const override;
    void setEndDate(std::int64_t time) override;
    void setSideReportStatus(const std::string& text) override;
    void setBusy(bool busy) override;
    void closeSoon() override;

    QTabWidget* m_tabs = nullptr;
    CTab1Page1Dlg* m_playerPage = nullptr;
    CTab1Page2Dlg* m_optionsPage = nullptr;
    QPushButton* m_htmlOutputButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QComboBox* m_backendCombo = nullptr;
    QCheckBox* m_openOutputCheck = nullptr;
    QCheckBox* m_autoCloseCheck = nullptr;
    bool m_fittedToScreen = false;
    std::optional<WaitCursor> m_waitCursor;
    DialogPresenter m_presenter{*this};
};
