#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "config/settings.h"

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The first tab page, "基本設定": the player (BMZ: profile) folder, the table search, the ordered
// choice of difficulty tables, the reference time and the side-report buttons. It holds only its
// controls: the main dialog shows the presenter's values in them and hands each button's signal
// to the presenter. Texts are UTF-8 at this class's interface.
class CTab1Page1Dlg final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTab1Page1Dlg)

public:
    explicit CTab1Page1Dlg(QWidget* parent = nullptr);

    // What the folder edit shows, as typed.
    std::string folderEditText() const;
    void setFolderEditText(const std::string& folder);
    void setFolderCaption(const std::string& caption, const std::string& hint);
    void setSearchStatus(const std::string& text);

    // The found list sorts its lines itself: letter case does not count.
    void clearFoundLines();
    void addFoundLine(const std::string& name);
    void setFoundLinesRedraw(bool enabled);
    std::optional<std::string> selectedFoundLine() const;

    void showChosenLines(const std::vector<std::string>& names, int selected);
    int selectedChosenLine() const;
    // The list box's own exact-match search, which ignores letter case.
    bool chosenListHolds(const std::string& name) const;

    // The checked reference radio; none when no radio is checked.
    std::optional<ReferenceMode> checkedReference() const;
    void setCheckedReference(ReferenceMode mode);
    // The two pickers' values, seconds since the epoch.
    std::int64_t startDate() const;
    void setStartDate(std::int64_t time);
    std::int64_t endDate() const;
    void setEndDate(std::int64_t time);
    // The side reports' status line.
    void setSideReportStatus(const std::string& text);

signals:
    void browseRequested();
    void reloadRequested();
    // "→", a double click on a found table, Enter or Right in the found list.
    void addTableRequested();
    void moveTableUpRequested();
    void moveTableDownRequested();
    // "✕", Delete or Left in the chosen list.
    void removeTableRequested();
    void calendarRequested();
    void rankingRequested();
    void clearStatusRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectSignals();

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
