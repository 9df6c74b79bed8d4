#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QWidget>

#include "config/settings.h"
#include "pipeline/table_search_run.h"
#include "side_reports/side_report_runs.h"

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The first tab page, "基本設定": the player (BMZ: profile) folder, the table search, the ordered
// choice of difficulty tables, the reference time and the side-report buttons. The found list
// shows the process's foundTables (sorted by itself), the chosen list selectedTables line for
// line. Texts are UTF-8 at this class's interface.
class CTab1Page1Dlg final : public QWidget, public TableSearchPage, public SideReportPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTab1Page1Dlg)

public:
    // Filled from the live settings: folder, reference radio, chosen tables, dates, caption.
    explicit CTab1Page1Dlg(QWidget* parent = nullptr);

    std::string playerFolder() const override { return m_playerFolder; }
    void setPlayerFolder(const std::string& folder) override { m_playerFolder = folder; }
    // What the folder edit shows at this moment, as typed (not the saved playerFolder).
    std::string folderEditText() const override;
    void refreshControls() override;
    void setStatusText(const std::string& text) override;
    void clearTableList() override;
    void addTableLine(const std::string& name) override;
    void setTableListRedraw(bool enabled) override;

    // The checked reference radio; none when no radio is checked.
    std::optional<ReferenceMode> checkedReference() const;
    // The two pickers' values, seconds since the epoch.
    std::int64_t startDate() const;
    std::int64_t endDate() const;
    // The side reports' status line.
    void setSideReportStatus(const std::string& text) override;

signals:
    // "クリア状況出力": the clear status reads every setting of the dialog, which the dialog saves
    // and runs it with, as it does for the update record.
    void clearStatusRequested();

public:

    // Shows the live settings again after a backend switch: folder, radios, an empty found
    // list, the chosen tables, dates, empty status lines and the backend's folder caption.
    void refillFromSettings();

    // The saved folder's tables, as "再読込" finds them, when the folder exists: at start the
    // found list of a player already set up is filled without a click.
    void searchSavedFolder();

    // "→", "↑", "↓" and "✕": the chosen list and selectedTables change together.
    void addSelectedTable();
    void moveChosenTableUp();
    void moveChosenTableDown();
    void removeChosenTable();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void showReference(ReferenceMode mode);
    void showChosenTables();
    void showDates();
    void showFolderCaption();
    void moveChosenTable(int from, int to);
    void browse();
    void reload();
    void outputCalendar();
    void outputRanking();

    std::string m_playerFolder;

    QLabel* m_folderCaption = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QLabel* m_searchStatus = nullptr;
    QListWidget* m_foundList = nullptr;
    QPushButton* m_addButton = nullptr;
    QListWidget* m_chosenList = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_calendarButton = nullptr;
    QPushButton* m_rankingButton = nullptr;
    QPushButton* m_clearStatusButton = nullptr;
    QButtonGroup* m_referenceGroup = nullptr;
    QDateEdit* m_startPicker = nullptr;
    QDateEdit* m_endPicker = nullptr;
    QLabel* m_sideReportStatus = nullptr;
};
