/*
 * Turns the dialog's clicks into settings saves, report runs, folder searches and edits of the
 * chosen tables, reading and writing the controls through a DialogView and leaving the work itself
 * to the dialog services. The presenter keeps the found and chosen tables behind the two lists,
 * and the settings text last loaded or saved. Unsaved changes are found by building that text
 * again from the controls and comparing. start() fills the controls and takes the first such text.
 * Some operations save first and stop when the save does not succeed; switching the backend and
 * closing ask before they go on.
 */
#include "dialog/dialog_presenter.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "base/log.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "dialog/dialog_messages.h"
#include "dialog/dialog_services.h"
#include "os/utf8_path.h"

namespace {

// The window shows that it is busy while this lives.
class BusyWindow final {
public:
    explicit BusyWindow(DialogView& view) : m_view(view) { m_view.setBusy(true); }
    // Clearing the flag here covers early returns and exceptions as well as the normal end of the
    // scope.
    ~BusyWindow() { m_view.setBusy(false); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    DialogView& m_view;
};

// The question whether to save unsaved changes before going on; `unanswered` is the answer where
// nobody can click.
MessageResult askSaveFirst(std::string text, const char* caption, MessageResult unanswered) {
    MessageBoxRequest question;
    question.text = std::move(text);
    question.caption = caption;
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNoCancel;
    question.owner = MessageOwner::Dialog;
    question.defaultButton = unanswered;
    return platform().showMessage(question);
}

}  // namespace

DialogPresenter::DialogPresenter(DialogView& view) : m_view(view) {}

void DialogPresenter::start() {
    m_view.setBackendChoices(backendChoices());
    m_view.setBackendIndex(backendInUse());
    showLoadedSettings();
    // Taken from the controls after they are filled, not from the stored settings, so a value that
    // a control shows differently does not count as the user's change.
    m_savedSettingsText = settingsTextFromControls();
    if (m_playerFolder.empty() || !folderExists(m_playerFolder)) return;
    const BusyWindow busy(m_view);
    searchSavedFolder(*this, m_playerFolder, m_found);
}

void DialogPresenter::showLoadedSettings() {
    const Settings& loaded = storedSettings();
    m_playerFolder = loaded.playerFolder;
    refreshControls();
    m_view.setCheckedReference(loaded.referenceMode);
    // The tables and their lines are cleared together, because addSelectedTable looks a selected
    // line up in m_found by name.
    m_found.clear();
    m_view.clearFoundLines();
    m_chosen = storedChosenTables();
    showChosenTables(-1);
    m_view.setStartDate(loaded.startDate);
    m_view.setEndDate(loaded.endDate);
    m_view.setSearchStatus("");
    m_view.setSideReportStatus("");
    const FolderTexts folder = folderTexts();
    m_view.setFolderCaption(folder.caption, folder.hint);
    m_view.setOpenOutputChecked(loaded.openOutput);
    m_view.setAutoCloseChecked(loaded.autoClose);
    m_view.showReportOptions(loaded.report);
    m_view.setOutputNameText(loaded.outputName);
}

// Rebuilds the whole list in the order of m_chosen, so a row number is also an index into
// m_chosen; moving and removing rely on this. A `selected` of -1 stands for no row.
void DialogPresenter::showChosenTables(int selected) {
    std::vector<std::string> names;
    names.reserve(m_chosen.size());
    for (const DifficultyTable& table : m_chosen) names.push_back(table.name);
    m_view.showChosenLines(names, selected);
}

// Saving and the check for changes both read the controls through here, so a setting added to the
// form reaches both. The chosen tables are not part of it and travel separately.
SettingsForm DialogPresenter::formFromControls() const {
    SettingsForm form;
    form.openOutput = m_view.openOutputChecked();
    form.startDate = m_view.startDate();
    form.endDate = m_view.endDate();
    form.report = m_view.reportOptions();
    form.autoClose = m_view.autoCloseChecked();
    form.playerFolder = m_view.folderEditText();
    form.outputName = m_view.outputNameText();
    form.checkedReference = m_view.checkedReference();
    return form;
}

// Equal texts count as no change, so an edit that is undone by hand leaves nothing to save.
std::string DialogPresenter::settingsTextFromControls() const {
    Expected<std::string> text = settingsTextOf(formFromControls(), m_chosen);
    // No settings text equals a date failure's, so controls with such a date count as changed.
    return text ? std::move(text).value() : text.failure().detail;
}

// True means the settings were saved and the controls now count as unchanged. A failure value, a
// refusal and an exception all give false, on which callers stop.
bool DialogPresenter::saveFromControls() {
    try {
        std::optional<std::string> sanitizedName;
        const Expected<bool> saved = saveDialogSettings(formFromControls(), m_chosen, &sanitizedName);
        if (!saved) {
            reportSaveFailure(saved.failure());
            return false;
        }
        // Comes before the refusal check, so a refused save also shows the changed name, and
        // before the text is taken below, which would otherwise hold the old name and report a
        // change at once.
        if (sanitizedName) m_view.setOutputNameText(*sanitizedName);
        if (!*saved) return false;
        m_savedSettingsText = settingsTextFromControls();
        return true;
    } catch (...) {
        // Any failure of a save is the user's box, by its kind; the dialog stays.
        reportSaveFailure(std::current_exception());
        return false;
    }
}

void DialogPresenter::startOperation() {
    m_view.setSideReportStatus("");
}

void DialogPresenter::saveSettingsAndSnapshot() {
    startOperation();
    if (!saveFromControls()) return;
    try {
        // Drops warnings left from before, the save's included, so the box below shows those of
        // the snapshot.
        takeWarnings();
        {
            // The inner block ends the busy state before a warnings box opens.
            const BusyWindow busy(m_view);
            writeSnapshot();
        }
        showWarnings(kSaveWarningsHeading);
    } catch (...) {
        // Any failure of the snapshot is the user's box, by its kind; the dialog stays.
        reportSnapshotFailure(std::current_exception());
    }
}

void DialogPresenter::outputHtml() {
    startOperation();
    if (!saveFromControls()) return;
    // Declared outside the try because the choice of how to finish is made after it.
    bool warningsShown = false;
    try {
        takeWarnings();
        {
            const BusyWindow busy(m_view);
            writeReportAndSnapshot();
        }
        logLine(LogTag::Info, "Process completed successfully");
        warningsShown = showWarnings(kReportWarningsHeading);
    } catch (...) {
        // Any failure of the run is the user's box, by its kind; the dialog stays. Warnings of a
        // failed run stay unshown; the next operation drops them.
        reportHtmlOutputFailure(std::current_exception());
        return;
    }
    // Warnings take the place of the success box and also keep the dialog open when autoClose is
    // set.
    if (warningsShown) return;
    if (storedSettings().autoClose) {
        m_view.closeSoon();
    } else {
        showDialogInformation("HTMLの生成に成功しました。\n" + os::utf8FromPath(writtenReportPath()));
    }
}

// Runs without saving first, so edits in the controls stay unsaved.
void DialogPresenter::outputCalendar() {
    startOperation();
    const BusyWindow busy(m_view);
    writeCalendar(*this);
}

void DialogPresenter::outputRanking() {
    startOperation();
    const BusyWindow busy(m_view);
    // Passes the tables as the list has them now, including changes not yet saved.
    writeRanking(*this, m_chosen);
}

void DialogPresenter::outputClearStatus() {
    startOperation();
    if (!saveFromControls()) return;
    const BusyWindow busy(m_view);
    writeClearStatus(*this);
}

void DialogPresenter::browse() {
    startOperation();
    const BusyWindow busy(m_view);
    searchPickedFolder(*this, m_found);
}

void DialogPresenter::reload() {
    startOperation();
    const BusyWindow busy(m_view);
    searchTypedFolder(*this, m_found);
}

void DialogPresenter::addSelectedTable() {
    const std::optional<std::string> line = m_view.selectedFoundLine();
    // A line already in the chosen list is not added twice; the names are what is compared.
    if (!line || m_view.chosenListHolds(*line)) return;
    const auto found = std::find_if(m_found.begin(), m_found.end(),
                                    [&](const DifficultyTable& table) { return table.name == *line; });
    if (found == m_found.end()) return;
    // Stores a copy, so the chosen table outlives the next clearing of m_found. Appending shifts
    // no row, which is why the old selection can be kept.
    m_chosen.push_back(*found);
    showChosenTables(m_view.selectedChosenLine());
}

void DialogPresenter::moveChosenTableUp() {
    const int row = m_view.selectedChosenLine();
    // Covers both no selection (-1) and the top row.
    if (row <= 0) return;
    moveChosenTable(row, row - 1);
}

void DialogPresenter::moveChosenTableDown() {
    const int row = m_view.selectedChosenLine();
    // With three tables, row 2 is the last and stops here, while row 1 may swap with row 2.
    if (row < 0 || row >= static_cast<int>(m_chosen.size()) - 1) return;
    moveChosenTable(row, row + 1);
}

void DialogPresenter::moveChosenTable(int from, int to) {
    std::swap(m_chosen[static_cast<std::size_t>(from)], m_chosen[static_cast<std::size_t>(to)]);
    // The selection follows the moved table, so repeated clicks carry it further.
    showChosenTables(to);
}

// Removing row 2 of three tables selects row 1; removing the sole table gives min(0, -1), so no
// row is selected.
void DialogPresenter::removeChosenTable() {
    const int row = m_view.selectedChosenLine();
    if (row < 0) return;
    m_chosen.erase(m_chosen.begin() + row);
    // The line that took its place, else the one above it.
    showChosenTables(std::min(row, static_cast<int>(m_chosen.size()) - 1));
}

void DialogPresenter::switchBackend() {
    const std::vector<std::string> choices = backendChoices();
    const int chosen = m_view.backendIndex();
    const int current = backendInUse();
    if (chosen < 0 || chosen >= static_cast<int>(choices.size()) || chosen == current) return;
    startOperation();
    const std::string question = "現在(" + choices[static_cast<std::size_t>(current)] +
                                 ")の設定に、保存されていない変更があります。\n本体を " +
                                 choices[static_cast<std::size_t>(chosen)] +
                                 " に切り替える前に保存しますか？";
    if (!unsavedChangesSettled(question, "本体の切り替え", MessageResult::Yes)) {
        // The control already shows the new choice, so it is put back when the user cancels or the
        // save does not succeed.
        m_view.setBackendIndex(current);
        return;
    }
    takeWarnings();
    if (const std::optional<std::string> dateError = switchToBackend(chosen)) {
        // A settings.cfg whose dates cannot be taken is no reason to end the dialog: the box
        // names the problem and the dialog goes on with what was read.
        logLine(LogTag::Error, "Failed to read settings: ", *dateError);
        showDialogError(toDisplayText(*dateError));
    }
    showLoadedSettings();
    // The settings just loaded become the new base for comparison, even after a date error.
    m_savedSettingsText = settingsTextFromControls();
    showWarnings(kBackendSwitchWarningsHeading);
}

bool DialogPresenter::hasUnsavedChanges() const {
    // A blank folder edit never counts: there is nothing worth keeping yet.
    if (trimUnicodeSpace(m_view.folderEditText()).empty()) return false;
    return settingsTextFromControls() != m_savedSettingsText;
}

bool DialogPresenter::unsavedChangesSettled(const std::string& question, const char* caption,
                                            MessageResult unanswered) {
    if (!hasUnsavedChanges()) return true;
    const MessageResult answer = askSaveFirst(question, caption, unanswered);
    // No goes on and gives the changes up; Yes goes on if the save succeeds. Any other answer
    // stops the caller.
    return answer == MessageResult::No || (answer == MessageResult::Yes && saveFromControls());
}

// Where nobody can answer, Cancel keeps the dialog open with its changes, whereas a backend switch
// takes Yes and tries to save.
bool DialogPresenter::mayClose() {
    return unsavedChangesSettled("設定に、保存されていない変更があります。\n終了する前に保存しますか？",
                                 "終了", MessageResult::Cancel);
}
