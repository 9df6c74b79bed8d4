#include "ui/main_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/backend_choice.h"
#include "backends/registry.h"
#include "base/file_checks.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "config/output_name.h"
#include "pipeline/report_run.h"
#include "side_reports/side_report_runs.h"
#include "ui/controls.h"
#include "ui/dialog_messages.h"
#include "ui/escaped_failure.h"
#include "ui/options_page.h"
#include "ui/player_page.h"
#include "ui/qt_text.h"
#include "ui/wait_cursor.h"

namespace {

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

// A tab page that scrolls inside the window when the screen is too small for it, as on a small
// screen at a high scale. It asks for its page's whole size, so that wherever there is room
// nothing scrolls.
class ScrollablePage final : public QScrollArea {
public:
    ScrollablePage(QWidget* page, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(page);
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }
};

}  // namespace

CLampwrightDlg::CLampwrightDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("mainDialog");
    // A window without a title shows nothing in a Linux task bar.
    setWindowTitle(kApplicationTitle);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    buildControls();
    connectHandlers();
    showBackend(currentBackend());
    fillControlsFromSettings();
    processSettings().savedSettingsText = settingsTextFromControls();
    m_playerPage->searchSavedFolder();
}

void CLampwrightDlg::buildControls() {
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("settingsTabWidget");
    m_playerPage = new CTab1Page1Dlg(m_tabs);
    m_optionsPage = new CTab1Page2Dlg(m_tabs);
    m_tabs->addTab(new ScrollablePage(m_playerPage, m_tabs), QString::fromUtf8("基本設定"));
    m_tabs->addTab(new ScrollablePage(m_optionsPage, m_tabs), QString::fromUtf8("詳細設定"));
    m_tabs->setCurrentIndex(0);

    m_saveButton = createButton("設定を保存", "saveSettingsButton", this);
    m_htmlOutputButton = createButton("html出力", "htmlOutputButton", this);
    m_backendCombo = new QComboBox(this);
    m_backendCombo->setObjectName("backendComboBox");
    for (const Backend backend : registeredBackends()) m_backendCombo->addItem(toQString(backendEntry(backend).displayName));
    m_openOutputCheck = createCheckBox("出力したファイルを自動で開く", "openOutputCheckBox", this);
    m_autoCloseCheck = createCheckBox("更新履歴のhtmlを出力後に自動で終了する", "autoCloseCheckBox", this);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_saveButton);
    buttonRow->addWidget(m_htmlOutputButton);
    buttonRow->addStretch();
    buttonRow->addWidget(createLabel("本体", "backendLabel", this));
    buttonRow->addWidget(m_backendCombo);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(m_autoCloseCheck);
    choiceRow->addStretch();
    choiceRow->addWidget(m_openOutputCheck);

    auto* dialog = new QVBoxLayout(this);
    dialog->addWidget(m_tabs, 1);
    dialog->addLayout(buttonRow);
    dialog->addLayout(choiceRow);
}

void CLampwrightDlg::connectHandlers() {
    connect(m_htmlOutputButton, &QPushButton::clicked, this, guardedHandler(this, [this] { outputHtml(); }));
    connect(m_playerPage, &CTab1Page1Dlg::clearStatusRequested, this,
            guardedHandler(this, [this] { outputClearStatus(); }));
    connect(m_saveButton, &QPushButton::clicked, this,
            guardedHandler(this, [this] { saveSettingsAndSnapshot(); }));
    // Only the user's choice switches; putting the combo back from code does not.
    connect(m_backendCombo, &QComboBox::activated, this, guardedHandler(this, [this] { switchBackend(); }));
}

void CLampwrightDlg::showBackend(Backend backend) {
    m_backendCombo->setCurrentIndex(static_cast<int>(backend));
}

void CLampwrightDlg::fillControlsFromSettings() {
    const Settings& live = settings();
    m_openOutputCheck->setChecked(live.openOutput);
    m_autoCloseCheck->setChecked(live.autoClose);
    m_optionsPage->showReportOptions(live.report);
    m_optionsPage->setOutputNameText(live.outputName);
}

SettingsForm CLampwrightDlg::formFromControls() const {
    SettingsForm form;
    form.openOutput = m_openOutputCheck->isChecked();
    form.startDate = m_playerPage->startDate();
    form.endDate = m_playerPage->endDate();
    form.report = m_optionsPage->reportOptions();
    form.autoClose = m_autoCloseCheck->isChecked();
    form.playerFolder = m_playerPage->folderEditText();
    form.outputName = m_optionsPage->outputNameText();
    form.checkedReference = m_playerPage->checkedReference();
    return form;
}

std::string CLampwrightDlg::settingsTextFromControls() const {
    const SettingsForm form = formFromControls();
    Settings record = defaultSettings();
    record.referenceMode = form.checkedReference.value_or(settings().referenceMode);
    record.openOutput = form.openOutput;
    record.autoClose = form.autoClose;
    record.startDate = *form.startDate;
    record.endDate = *form.endDate;
    record.report = form.report;
    record.playerFolder = *form.playerFolder;
    record.outputName = form.outputName;
    // Without an owner: comparing shows no box and leaves the edit as typed.
    sanitizeOutputName(record.outputName, currentSettingsPlayer().defaultOutputName);
    record.tables = processSettings().selectedTables;
    return serializeSettings(record);
}

bool CLampwrightDlg::saveFromControls() {
    try {
        std::optional<std::string> sanitizedName;
        const bool saved = saveSettings(formFromControls(), currentSettingsPlayer(), showInDialog, &sanitizedName);
        if (sanitizedName) m_optionsPage->setOutputNameText(*sanitizedName);
        if (!saved) return false;
        resolveRunOutputName(settings(), currentRun(), playerBackend(currentBackend()));
        processSettings().savedSettingsText = settingsTextFromControls();
        return true;
    } catch (...) {
        reportSaveFailure(std::current_exception());
        return false;
    }
}

void CLampwrightDlg::startOperation() {
    m_playerPage->setSideReportStatus("");
}

void CLampwrightDlg::outputHtml() {
    startOperation();
    if (!saveFromControls()) return;
    bool warningsShown = false;
    try {
        takeWarnings();
        {
            const WaitCursor wait;
            const PlayerBackend& backend = playerBackend(currentBackend());
            runReport(settings(), currentRun(), backend);
            savePlayerSnapshot(settings(), backend);
        }
        logLine(LogTag::Info, "Process completed successfully");
        warningsShown = showWarnings(kReportWarningsHeading);
    } catch (...) {
        // Warnings of a failed run stay unshown; the next operation drops them.
        reportHtmlOutputFailure(std::current_exception());
        return;
    }
    if (warningsShown) return;
    if (settings().autoClose) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    } else {
        showDialogInformation("HTMLの生成に成功しました。\n" + absolutePathOf(currentRun().outputName + ".html").string());
    }
}

void CLampwrightDlg::outputClearStatus() {
    startOperation();
    if (!saveFromControls()) return;
    const WaitCursor wait;
    runClearStatusButton(*m_playerPage, settings(), currentRun(), playerBackend(currentBackend()));
}

void CLampwrightDlg::saveSettingsAndSnapshot() {
    startOperation();
    if (!saveFromControls()) return;
    try {
        takeWarnings();
        {
            const WaitCursor wait;
            savePlayerSnapshot(settings(), playerBackend(currentBackend()));
        }
        showWarnings(kSaveWarningsHeading);
    } catch (...) {
        reportSnapshotFailure(std::current_exception());
    }
}

bool CLampwrightDlg::hasUnsavedChanges() const {
    // A blank folder edit never counts: there is nothing worth keeping yet.
    if (trimUnicodeSpace(m_playerPage->folderEditText()).empty()) return false;
    return settingsTextFromControls() != processSettings().savedSettingsText;
}

void CLampwrightDlg::switchBackend() {
    const int index = m_backendCombo->currentIndex();
    if (index < 0) return;
    const Backend chosen = registeredBackends().at(static_cast<std::size_t>(index));
    const Backend current = currentBackend();
    if (chosen == current) return;
    startOperation();
    const std::string question = "現在(" + backendEntry(current).displayName +
                                 ")の設定に、保存されていない変更があります。\n本体を " + backendEntry(chosen).displayName +
                                 " に切り替える前に保存しますか？";
    if (!unsavedChangesSettled(question, "本体の切り替え", MessageResult::Yes)) {
        showBackend(current);
        return;
    }
    takeWarnings();
    processSettings().backend = chosen;
    logLine(LogTag::Info, "Backend: ", backendEntry(chosen).displayName);
    if (!saveCommonConfig()) {
        addWarning("共通設定(common.cfg)を書き込めませんでした。次回起動時は前の本体で起動します。");
    }
    reloadBackendSettings();
    fillControlsFromSettings();
    m_playerPage->refillFromSettings();
    processSettings().savedSettingsText = settingsTextFromControls();
    showWarnings(kBackendSwitchWarningsHeading);
}

void CLampwrightDlg::reloadBackendSettings() {
    try {
        reloadSettings(currentSettingsPlayer());
    } catch (const SettingsDateError& error) {
        // A settings.cfg whose dates cannot be taken is no reason to end the dialog: the box
        // names the problem and the dialog goes on with what was read.
        logLine(LogTag::Error, "Failed to read settings: ", error.what());
        showDialogError(toDisplayText(error.what()));
    }
}

void CLampwrightDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_fittedToScreen || screen() == nullptr) return;
    m_fittedToScreen = true;
    // Qt gives a new window at most two thirds of its screen; this one takes the size it asks
    // for as far as the screen has room. The window manager's frame is not known before it is
    // drawn: a title bar's height is kept free for it.
    const QRect available = screen()->availableGeometry();
    const int titleBar = 2 * fontMetrics().height();
    resize(sizeHint().boundedTo(available.size() - QSize(0, titleBar)));
    move(available.left() + (available.width() - width()) / 2,
         available.top() + std::max(0, (available.height() - titleBar - height()) / 2));
}

bool CLampwrightDlg::unsavedChangesSettled(const std::string& question, const char* caption,
                                           MessageResult unanswered) {
    if (!hasUnsavedChanges()) return true;
    const MessageResult answer = askSaveFirst(question, caption, unanswered);
    return answer == MessageResult::No || (answer == MessageResult::Yes && saveFromControls());
}

void CLampwrightDlg::reject() {
    if (!unsavedChangesSettled("設定に、保存されていない変更があります。\n終了する前に保存しますか？", "終了",
                               MessageResult::Cancel)) {
        return;
    }
    QDialog::reject();
}

void CLampwrightDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused button, as in any dialog, and otherwise does nothing: the
        // dialog has no default button, so Enter never closes it.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button != nullptr && button->isEnabled()) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
