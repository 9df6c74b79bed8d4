#pragma once

#include <string>

#include <QDialog>

#include "base/platform.h"
#include "config/settings.h"

class CTab1Page1Dlg;
class CTab1Page2Dlg;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

// The program's window in dialog mode: the two tab pages, the backend chooser, the auto-open
// and auto-close choices, and the buttons that save the settings ("設定を保存") and save then
// write the update record ("html出力"). It moves values between the controls and the live
// settings and reports the outcome; the settings logic is the core's. Its handlers run each
// operation to its end on the user-interface thread. Closing it ends the program.
class CLampwrightDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLampwrightDlg)

public:
    // Shows the live settings, which the caller has loaded, and takes savedSettingsText.
    explicit CLampwrightDlg(QWidget* parent = nullptr);

    // The two check boxes and the options page from the live settings.
    void fillControlsFromSettings();
    // The settings.cfg text a save of the controls would write now; nothing is saved or shown.
    std::string settingsTextFromControls() const;
    // Saves the controls into the live settings and settings.cfg and takes savedSettingsText
    // again. False when the save did not happen; the user has been told why.
    bool saveFromControls();

    // Button "html出力": save, then one report run and the player snapshot.
    void outputHtml();
    // "クリア状況出力" on the first page: saves the controls, then writes the clear status.
    void outputClearStatus();
    // Button "設定を保存": save, then the player snapshot.
    void saveSettingsAndSnapshot();
    // The "本体" combo's choice: asks about unsaved changes, then loads the other backend's
    // settings. The combo goes back when the switch does not happen.
    void switchBackend();

    // Escape and the title bar's close button: with unsaved changes, asks whether to save them
    // first; the window stays when the answer is cancel or the save fails.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The first time: the window takes the size it asks for, shrunk where the screen is smaller
    // (its pages then scroll), centred on the screen.
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    SettingsForm formFromControls() const;
    bool hasUnsavedChanges() const;
    // Without unsaved changes, true. With them, asks `question` (save first?): true once they are
    // saved or the user lets them go, false on cancel or a failed save.
    bool unsavedChangesSettled(const std::string& question, const char* caption, MessageResult unanswered);
    void showBackend(Backend backend);
    void reloadBackendSettings();
    // An operation starts: the side reports' status line no longer tells of the latest one.
    void startOperation();

    QTabWidget* m_tabs = nullptr;
    CTab1Page1Dlg* m_playerPage = nullptr;
    CTab1Page2Dlg* m_optionsPage = nullptr;
    QPushButton* m_htmlOutputButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QComboBox* m_backendCombo = nullptr;
    QCheckBox* m_openOutputCheck = nullptr;
    QCheckBox* m_autoCloseCheck = nullptr;
    bool m_fittedToScreen = false;
};
