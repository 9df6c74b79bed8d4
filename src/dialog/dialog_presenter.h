#pragma once

#include <string>
#include <vector>

#include "base/platform.h"
#include "config/settings.h"
#include "dialog/dialog_view.h"
#include "side_reports/side_report_runs.h"
#include "tables/table_search_page.h"

// What the dialog does, whatever draws it: it shows the loaded settings in the view and reads
// them back, keeps the player folder, the found and the chosen tables, runs what each button asks
// for with its messages, and asks before a backend switch or closing loses unsaved changes. Boxes
// and the folder picker go through the platform. Each handler runs its operation to its end.
class DialogPresenter final : private TableSearchPage, private SideReportPage {
public:
    explicit DialogPresenter(DialogView& view);
    DialogPresenter(const DialogPresenter&) = delete;
    DialogPresenter& operator=(const DialogPresenter&) = delete;

    // Shows the loaded settings, takes them as the saved ones, and lists the saved folder's
    // tables when it exists: the found list of a player already set up is filled without a click.
    void start();

    // "設定を保存": save, then the player snapshot.
    void saveSettingsAndSnapshot();
    // "html出力": save, then one report run and the player snapshot; closes the window after a
    // clean run when the settings ask for it.
    void outputHtml();
    // The side reports. The clear status reads every setting of the dialog, which it saves first,
    // as the update record does.
    void outputCalendar();
    void outputRanking();
    void outputClearStatus();
    // "参照" and "再読込".
    void browse();
    void reload();
    // "→" (also a double click, Enter or Right in the found list), "↑", "↓", "✕" (also Delete or
    // Left in the chosen list).
    void addSelectedTable();
    void moveChosenTableUp();
    void moveChosenTableDown();
    void removeChosenTable();
    // The "本体" list's choice: asks about unsaved changes, then loads the other backend's
    // settings. The list goes back when the switch does not happen.
    void switchBackend();
    // Escape and the window's close button: with unsaved changes, asks whether to save them
    // first. False (the window stays) on cancel or a failed save.
    bool mayClose();

    // The settings.cfg text a save of the controls would write now; nothing is saved or shown.
    std::string settingsTextFromControls() const;
    // Saves the controls and takes them as the saved ones. False when the save did not happen;
    // the user has been told why.
    bool saveFromControls();
    const std::string& savedSettingsText() const { return m_savedSettingsText; }

    // The stored player folder (the folder edit may show another text until a search takes it).
    std::string playerFolder() const override { return m_playerFolder; }
    const std::vector<DifficultyTable>& chosenTables() const { return m_chosen; }
    // The tables the last search found; a search fills it together with the view's found list.
    std::vector<DifficultyTable>& foundTables() { return m_found; }

private:
    // TableSearchPage and SideReportPage: the searches and side reports reach the view here.
    void setPlayerFolder(const std::string& folder) override { m_playerFolder = folder; }
    std::string folderEditText() const override { return m_view.folderEditText(); }
    void refreshControls() override { m_view.setFolderEditText(m_playerFolder); }
    void setStatusText(const std::string& text) override { m_view.setSearchStatus(text); }
    void clearTableList() override { m_view.clearFoundLines(); }
    void addTableLine(const std::string& name) override { m_view.addFoundLine(name); }
    void setTableListRedraw(bool enabled) override { m_view.setFoundLinesRedraw(enabled); }
    void setSideReportStatus(const std::string& text) override { m_view.setSideReportStatus(text); }

    void showLoadedSettings();
    void showChosenTables(int selected);
    SettingsForm formFromControls() const;
    bool hasUnsavedChanges() const;
    // Without unsaved changes, true. With them, asks `question` (save first?): true once they are
    // saved or the user lets them go, false on cancel or a failed save.
    bool unsavedChangesSettled(const std::string& question, const char* caption, MessageResult unanswered);
    void moveChosenTable(int from, int to);
    // An operation starts: the side reports' status line no longer tells of the latest one.
    void startOperation();

    DialogView& m_view;
    std::string m_playerFolder;
    std::vector<DifficultyTable> m_found;
    std::vector<DifficultyTable> m_chosen;
    std::string m_savedSettingsText;
};
