/*
 * Runs the page where a player folder is searched for tables, the tables to show are chosen and
 * ordered, and side reports are started. Construction builds the widgets, connects them and then
 * fills them from settings(), which must be loaded by then. Button clicks, and some keys caught by
 * an event filter on the two lists, lead to the same member functions. Adding, moving and removing
 * work on both the chosen list and processSettings().selectedTables, while searches and reports go
 * to outside functions that receive the page and the shared settings.
 */
#include "ui/player_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/backend_choice.h"
#include "backends/registry.h"
#include "tables/table_files.h"
#include "ui/controls.h"
#include "ui/date_picker.h"
#include "ui/escaped_failure.h"
#include "ui/qt_text.h"
#include "ui/wait_cursor.h"

namespace {

// The found list sorts as the system's list box does: letter case does not count.
class FoundTableItem final : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // The list's sorting calls this for the items addTableLine creates. Names that differ in case
    // alone, such as "abc" and "ABC", are equal here: neither is less than the other.
    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

// The arrow buttons are as narrow as their glyphs allow, not as wide as a worded button.
class ArrowButton final : public QPushButton {
public:
    ArrowButton(const char* text, const char* objectName, QWidget* parent)
        : QPushButton(QString::fromUtf8(text), parent) {
        setObjectName(objectName);
        // A push button inside a dialog is auto-default unless told otherwise, and Enter could
        // then press it without its having the focus.
        setAutoDefault(false);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The ordinary height serves as the least width. With a height of 24, a glyph 12 wide and
    // margins of 6 + 2 * 1 = 8, max(24, 20) gives a square of 24 by 24; a text 30 wide would give
    // 38 by 24.
    QSize sizeHint() const override {
        const QSize worded = QPushButton::sizeHint();
        const int margins = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) +
                            2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        return {std::max(worded.height(), fontMetrics().horizontalAdvance(text()) + margins),
                worded.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A status line keeps its height while empty, so that nothing moves when a text appears.
QLabel* createStatusLabel(const char* objectName, QWidget* parent) {
    QLabel* label = createLabel("", objectName, parent);
    label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

// Returns -1 when nothing is selected. The selection is asked rather than the current row, because
// a list can have a current item that is not selected.
int selectedRow(const QListWidget& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.first());
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Redrawing of a list is off while it lives; the list repaints when it ends.
class SuspendedRedraw final {
public:
    // The list must outlive this object. Two of them on one list do not nest: the first to end
    // turns the updates back on.
    explicit SuspendedRedraw(QListWidget* list) : m_list(list) { m_list->setUpdatesEnabled(false); }
    ~SuspendedRedraw() {
        m_list->setUpdatesEnabled(true);
        m_list->update();
    }
    Q_DISABLE_COPY_MOVE(SuspendedRedraw)

private:
    QListWidget* m_list;
};

}  // namespace

// The order matters: widgets must exist before they are connected or filled. The found list stays
// empty here, since searching the saved folder is a separate call, searchSavedFolder.
CTab1Page1Dlg::CTab1Page1Dlg(QWidget* parent) : QWidget(parent), m_playerFolder(settings().playerFolder) {
    setObjectName("playerPage");
    buildControls();
    connectHandlers();
    refreshControls();
    showReference(settings().referenceMode);
    showChosenTables();
    showDates();
    showFolderCaption();
}

void CTab1Page1Dlg::buildControls() {
    // A first text only; showFolderCaption replaces it with the current backend's caption before
    // the constructor ends.
    m_folderCaption = createLabel("player/*(Player ID)", "folderCaptionLabel", this);
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName("playerFolderEdit");
    m_browseButton = createButton("参照", "browseButton", this);
    m_reloadButton = createButton("再読込", "reloadButton", this);
    m_searchStatus = createStatusLabel("searchStatusLabel", this);

    auto* folderRows = new QGridLayout;
    folderRows->addWidget(m_folderCaption, 0, 0);
    folderRows->addWidget(m_folderEdit, 0, 1);
    folderRows->addWidget(m_browseButton, 0, 2);
    folderRows->addWidget(m_reloadButton, 0, 3);
    folderRows->addWidget(m_searchStatus, 1, 1, 1, 3);
    folderRows->setColumnStretch(1, 1);

    m_foundList = new QListWidget(this);
    m_foundList->setObjectName("foundTablesList");
    m_foundList->setSortingEnabled(true);
    m_addButton = new ArrowButton("→", "addTableButton", this);
    m_chosenList = new QListWidget(this);
    m_chosenList->setObjectName("chosenTablesList");
    m_upButton = new ArrowButton("↑", "moveTableUpButton", this);
    m_downButton = new ArrowButton("↓", "moveTableDownButton", this);
    m_removeButton = new ArrowButton("✕", "removeTableButton", this);
    // The focused list receives key presses first, so a filter is needed for eventFilter to see
    // them before the list acts on them.
    for (QListWidget* list : {m_foundList, m_chosenList}) list->installEventFilter(this);

    auto* addColumn = new QVBoxLayout;
    addColumn->addStretch();
    addColumn->addWidget(m_addButton);
    addColumn->addStretch();
    auto* orderColumn = new QVBoxLayout;
    orderColumn->addWidget(m_upButton);
    orderColumn->addWidget(m_downButton);
    orderColumn->addSpacing(m_upButton->sizeHint().height() / 3);
    orderColumn->addWidget(m_removeButton);
    orderColumn->addStretch();
    // Captions over the two lists, the arrow columns' cells left empty.
    auto* tableLists = new QGridLayout;
    tableLists->addWidget(createLabel("見つかった難易度表", "foundTablesLabel", this), 0, 0);
    tableLists->addWidget(createLabel("表示する難易度表", "chosenTablesLabel", this), 0, 2);
    tableLists->addWidget(m_foundList, 1, 0);
    tableLists->addLayout(addColumn, 1, 1);
    tableLists->addWidget(m_chosenList, 1, 2);
    tableLists->addLayout(orderColumn, 1, 3);
    tableLists->setColumnStretch(0, 1);
    tableLists->setColumnStretch(2, 1);
    tableLists->setRowStretch(1, 1);

    m_referenceGroup = new QButtonGroup(this);
    // A radio's position in this array, 0 to 2, becomes its id in the group, and checkedReference
    // and showReference cast between that id and ReferenceMode. Reordering the array would change
    // the mode a radio stands for, and also the radios that the layouts below pick by index.
    const std::pair<const char*, const char*> radios[] = {{"0時", "midnightRadioButton"},
                                                          {"前回起動時", "lastLaunchRadioButton"},
                                                          {"指定の時間", "rangeRadioButton"}};
    std::vector<QRadioButton*> radioButtons;
    for (const auto& [text, name] : radios) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), this);
        radio->setObjectName(name);
        m_referenceGroup->addButton(radio, static_cast<int>(radioButtons.size()));
        radioButtons.push_back(radio);
    }
    m_startPicker = createDatePicker(this);
    m_startPicker->setObjectName("startDateEdit");
    m_endPicker = createDatePicker(this);
    m_endPicker->setObjectName("endDateEdit");
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(radioButtons[2]);
    rangeRow->addWidget(m_startPicker);
    rangeRow->addWidget(createLabel("(0時) ～", "rangeStartLabel", this));
    rangeRow->addWidget(m_endPicker);
    rangeRow->addWidget(createLabel("(24時)", "rangeEndLabel", this));
    rangeRow->addStretch();

    m_calendarButton = createButton("打鍵ｶﾚﾝﾀﾞｰ出力", "calendarButton", this);
    m_rankingButton = createButton("ﾌﾟﾚｲ回数ﾗﾝｷﾝｸﾞ出力", "rankingButton", this);
    m_clearStatusButton = createButton("クリア状況出力", "clearStatusButton", this);
    m_sideReportStatus = createStatusLabel("sideReportStatusLabel", this);

    auto* referenceRows = new QGridLayout;
    referenceRows->addWidget(createLabel("差分を取るときの基準時刻", "referenceCaptionLabel", this), 0, 0);
    referenceRows->addWidget(radioButtons[0], 1, 0);
    referenceRows->addWidget(radioButtons[1], 2, 0);
    referenceRows->addLayout(rangeRow, 3, 0, 1, 2);
    referenceRows->addWidget(m_calendarButton, 0, 2, Qt::AlignRight);
    referenceRows->addWidget(m_rankingButton, 1, 2, Qt::AlignRight);
    referenceRows->addWidget(m_clearStatusButton, 2, 2, Qt::AlignRight);
    referenceRows->addWidget(m_sideReportStatus, 3, 2, Qt::AlignRight);
    referenceRows->setColumnStretch(1, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(folderRows);
    // The stretch factor gives spare height to the table lists, so the folder and reference rows
    // stay compact.
    page->addLayout(tableLists, 1);
    page->addLayout(referenceRows);
}

void CTab1Page1Dlg::connectHandlers() {
    // Takes the handler as a member pointer, so that every button connected through it gets the
    // same guard against exceptions reaching Qt's event loop.
    const auto connectButton = [this](QPushButton* button, void (CTab1Page1Dlg::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                guardedHandler(this, [this, handler] { (this->*handler)(); }));
    };
    connectButton(m_browseButton, &CTab1Page1Dlg::browse);
    connectButton(m_reloadButton, &CTab1Page1Dlg::reload);
    connect(m_foundList, &QListWidget::itemDoubleClicked, this,
            guardedHandler(this, [this] { addSelectedTable(); }));
    connectButton(m_addButton, &CTab1Page1Dlg::addSelectedTable);
    connectButton(m_upButton, &CTab1Page1Dlg::moveChosenTableUp);
    connectButton(m_downButton, &CTab1Page1Dlg::moveChosenTableDown);
    connectButton(m_removeButton, &CTab1Page1Dlg::removeChosenTable);
    connectButton(m_calendarButton, &CTab1Page1Dlg::outputCalendar);
    connectButton(m_rankingButton, &CTab1Page1Dlg::outputRanking);
    // The page does no work for this button: it passes the click on as its own signal and leaves
    // the output to whoever connects to it.
    connect(m_clearStatusButton, &QPushButton::clicked, this, &CTab1Page1Dlg::clearStatusRequested);
}

std::string CTab1Page1Dlg::folderEditText() const {
    return fromQString(m_folderEdit->text());
}

// Goes one way, from m_playerFolder to the edit, and overwrites whatever was typed. folderEditText
// reads the edit itself, so the two can differ until the next call.
void CTab1Page1Dlg::refreshControls() {
    m_folderEdit->setText(toQString(m_playerFolder));
}

void CTab1Page1Dlg::setStatusText(const std::string& text) {
    m_searchStatus->setText(toQString(text));
}

void CTab1Page1Dlg::clearTableList() {
    m_foundList->clear();
}

// The list takes ownership of the item and, being sorted, puts it in its sorted place. A row
// number here is therefore no index into foundTables.
void CTab1Page1Dlg::addTableLine(const std::string& name) {
    m_foundList->addItem(new FoundTableItem(toQString(name)));
}

// A call with false needs a later one with true, or the list stops repainting; no scope object
// does it here as SuspendedRedraw does for the chosen list.
void CTab1Page1Dlg::setTableListRedraw(bool enabled) {
    m_foundList->setUpdatesEnabled(enabled);
    if (enabled) m_foundList->update();
}

std::optional<ReferenceMode> CTab1Page1Dlg::checkedReference() const {
    const int checked = m_referenceGroup->checkedId();
    // The id is -1 when no radio is checked, which is how showReference leaves the group for a
    // mode without a radio.
    if (checked < 0) return std::nullopt;
    return static_cast<ReferenceMode>(checked);
}

std::int64_t CTab1Page1Dlg::startDate() const {
    return pickedTime(*m_startPicker);
}

std::int64_t CTab1Page1Dlg::endDate() const {
    return pickedTime(*m_endPicker);
}

void CTab1Page1Dlg::setSideReportStatus(const std::string& text) {
    m_sideReportStatus->setText(toQString(text));
}

// The new settings must be in place before this call, as the folder, mode, dates and chosen tables
// are read from them. The found list and both status lines are emptied, so no result of an earlier
// search or report stays on view.
void CTab1Page1Dlg::refillFromSettings() {
    m_playerFolder = settings().playerFolder;
    refreshControls();
    showReference(settings().referenceMode);
    m_foundList->clear();
    showChosenTables();
    showDates();
    m_searchStatus->clear();
    m_sideReportStatus->clear();
    showFolderCaption();
}

// A mode of value 1 checks the radio with id 1 and unchecks the other two. A value of 5 matches no
// id, so all three end unchecked.
void CTab1Page1Dlg::showReference(ReferenceMode mode) {
    // An exclusive group keeps one radio checked; a mode no radio stands for shows none.
    m_referenceGroup->setExclusive(false);
    const QList<QAbstractButton*> radios = m_referenceGroup->buttons();
    for (QAbstractButton* radio : radios)
        radio->setChecked(m_referenceGroup->id(radio) == static_cast<int>(mode));
    m_referenceGroup->setExclusive(true);
}

// Row i comes to show selectedTables[i], the pairing that moveChosenTable and removeChosenTable
// use when they apply a list row to the vector.
void CTab1Page1Dlg::showChosenTables() {
    const SuspendedRedraw suspended(m_chosenList);
    m_chosenList->clear();
    for (const DifficultyTable& table : processSettings().selectedTables)
        m_chosenList->addItem(toQString(table.name));
}

void CTab1Page1Dlg::showDates() {
    showTime(*m_startPicker, settings().startDate);
    showTime(*m_endPicker, settings().endDate);
}

void CTab1Page1Dlg::showFolderCaption() {
    const PlayerTexts& texts = playerBackend(currentBackend()).texts();
    m_folderCaption->setText(toQString(texts.folderCaption));
    m_folderEdit->setPlaceholderText(toQString(texts.folderHint));
}

// Appends the selected found line to the chosen list, and the table of that name to
// selectedTables. With "Abc" already chosen, adding "ABC" returns before either is touched.
void CTab1Page1Dlg::addSelectedTable() {
    const int row = selectedRow(*m_foundList);
    if (row < 0) return;
    const QString line = m_foundList->item(row)->text();
    // The list box's own exact-match search, which ignores letter case.
    if (!m_chosenList->findItems(line, Qt::MatchFixedString).isEmpty()) return;
    m_chosenList->addItem(line);
    ProcessSettings& process = processSettings();
    const std::string name = fromQString(line);
    // The table is looked up by name because the sorted list and the vector need not share an
    // order. This comparison does respect letter case, unlike the duplicate test above.
    const auto found = std::find_if(process.foundTables.begin(), process.foundTables.end(),
                                    [&](const DifficultyTable& table) { return table.name == name; });
    // The table is stored by value, so a later search that refills foundTables does not take the
    // chosen entry away.
    if (found != process.foundTables.end()) process.selectedTables.push_back(*found);
}

void CTab1Page1Dlg::moveChosenTableUp() {
    const int row = selectedRow(*m_chosenList);
    // Covers two cases at once: -1 for no selection, and 0 for the top line, which has nowhere to
    // go.
    if (row <= 0) return;
    moveChosenTable(row, row - 1);
}

void CTab1Page1Dlg::moveChosenTableDown() {
    const int row = selectedRow(*m_chosenList);
    if (row < 0 || row >= m_chosenList->count() - 1) return;
    moveChosenTable(row, row + 1);
}

// Both rows must be valid and next to each other. The list moves one line while the vector swaps
// two entries, and these give the same order only for neighbours.
void CTab1Page1Dlg::moveChosenTable(int from, int to) {
    {
        const SuspendedRedraw suspended(m_chosenList);
        // The item is taken out before the insertion, so `to` counts in the shortened list. Moving
        // row 0 of A, B, C to 1 leaves B, C and then gives B, A, C, as swapping entries 0 and 1
        // does.
        m_chosenList->insertItem(to, m_chosenList->takeItem(from));
        // Taking the item out loses its selection. Selecting it again lets repeated presses of an
        // arrow button carry the same line further.
        m_chosenList->setCurrentRow(to, QItemSelectionModel::ClearAndSelect);
    }
    std::vector<DifficultyTable>& selected = processSettings().selectedTables;
    const auto count = static_cast<int>(selected.size());
    // Both indexes are checked because the vector may hold fewer entries than the list has rows.
    if (from < count && to < count) std::swap(selected[from], selected[to]);
}

void CTab1Page1Dlg::removeChosenTable() {
    const int row = selectedRow(*m_chosenList);
    if (row < 0) return;
    const SuspendedRedraw suspended(m_chosenList);
    // takeItem hands the item's ownership to the caller, so it has to be deleted here.
    delete m_chosenList->takeItem(row);
    std::vector<DifficultyTable>& selected = processSettings().selectedTables;
    if (row < static_cast<int>(selected.size())) selected.erase(selected.begin() + row);
    if (m_chosenList->count() > 0) {
        // Selects the line that moved up into the gap, or the new last line, so that Delete can be
        // pressed repeatedly. Removing row 2 of three leaves two lines and selects min(2, 1) = 1;
        // removing row 0 selects row 0 again.
        m_chosenList->setCurrentRow(std::min(row, m_chosenList->count() - 1),
                                    QItemSelectionModel::ClearAndSelect);
    } else {
        m_chosenList->setCurrentRow(-1);
    }
}

// Clears the side report's status first, so that an old result does not stand beside the new
// search. The foundTables vector passed on is the one addSelectedTable looks names up in.
void CTab1Page1Dlg::browse() {
    m_sideReportStatus->clear();
    const WaitCursor wait;
    browseTables(*this, playerBackend(currentBackend()), processSettings().foundTables);
}

void CTab1Page1Dlg::reload() {
    m_sideReportStatus->clear();
    const WaitCursor wait;
    reloadTables(*this, playerBackend(currentBackend()), processSettings().foundTables);
}

// Searches m_playerFolder, not the edit's present text. An empty or missing folder is passed over
// without a message, leaving the found list and the status line as they were.
void CTab1Page1Dlg::searchSavedFolder() {
    if (m_playerFolder.empty() || !pathExists(m_playerFolder)) return;
    const WaitCursor wait;
    searchTables(*this, playerBackend(currentBackend()), m_playerFolder, SearchButton::Reload,
                 processSettings().foundTables);
}

void CTab1Page1Dlg::outputCalendar() {
    m_sideReportStatus->clear();
    const WaitCursor wait;
    // The stored settings are passed as they are; nothing in this function copies the controls
    // into them first.
    runCalendarButton(*this, settings(), currentRun(), playerBackend(currentBackend()));
}

void CTab1Page1Dlg::outputRanking() {
    m_sideReportStatus->clear();
    const WaitCursor wait;
    // The chosen tables are passed in their present order, as the arrow buttons left it.
    runRankingButton(*this, settings(), processSettings().selectedTables, playerBackend(currentBackend()));
}

// Gives the two lists their keyboard shortcuts: Enter or Right adds the selected found table, Left
// or Delete removes the selected chosen one. Other keys go on to the list, so Up and Down still
// move through it.
bool CTab1Page1Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    // The cast relies on the type test above: only key presses get this far.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const auto run = [&](void (CTab1Page1Dlg::*operation)()) {
        // The guarded handler is built and called on the spot, because Qt calls this filter
        // directly and an exception must not pass through it. The true returned afterwards marks
        // the key as used, so that neither the list nor the dialog acts on it as well.
        guardedHandler(this, [this, operation] { (this->*operation)(); })();
        return true;
    };
    if (watched == m_foundList && (isEnterKey(key) || key == Qt::Key_Right))
        return run(&CTab1Page1Dlg::addSelectedTable);
    if (watched == m_chosenList && (key == Qt::Key_Left || key == Qt::Key_Delete)) {
        return run(&CTab1Page1Dlg::removeChosenTable);
    }
    return QWidget::eventFilter(watched, event);
}
