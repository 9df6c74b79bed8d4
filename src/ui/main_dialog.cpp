#include "ui/main_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialog/dialog_messages.h"
#include "ui/controls.h"
#include "ui/escaped_failure.h"
#include "ui/options_page.h"
#include "ui/player_page.h"
#include "ui/qt_text.h"

namespace {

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
    m_presenter.start();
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
    const auto forward = [this](auto* sender, auto signal, void (DialogPresenter::*handler)()) {
        connect(sender, signal, this, guardedHandler(this, [this, handler] { (m_presenter.*handler)(); }));
    };
    forward(m_saveButton, &QPushButton::clicked, &DialogPresenter::saveSettingsAndSnapshot);
    forward(m_htmlOutputButton, &QPushButton::clicked, &DialogPresenter::outputHtml);
    // Only the user's choice switches; putting the combo back from code does not.
    forward(m_backendCombo, &QComboBox::activated, &DialogPresenter::switchBackend);
    forward(m_playerPage, &CTab1Page1Dlg::browseRequested, &DialogPresenter::browse);
    forward(m_playerPage, &CTab1Page1Dlg::reloadRequested, &DialogPresenter::reload);
    forward(m_playerPage, &CTab1Page1Dlg::addTableRequested, &DialogPresenter::addSelectedTable);
    forward(m_playerPage, &CTab1Page1Dlg::moveTableUpRequested, &DialogPresenter::moveChosenTableUp);
    forward(m_playerPage, &CTab1Page1Dlg::moveTableDownRequested, &DialogPresenter::moveChosenTableDown);
    forward(m_playerPage, &CTab1Page1Dlg::removeTableRequested, &DialogPresenter::removeChosenTable);
    forward(m_playerPage, &CTab1Page1Dlg::calendarRequested, &DialogPresenter::outputCalendar);
    forward(m_playerPage, &CTab1Page1Dlg::rankingRequested, &DialogPresenter::outputRanking);
    forward(m_playerPage, &CTab1Page1Dlg::clearStatusRequested, &DialogPresenter::outputClearStatus);
}

void CLampwrightDlg::setBackendChoices(const std::vector<std::string>& names) {
    m_backendCombo->clear();
    for (const std::string& name : names) m_backendCombo->addItem(toQString(name));
}

int CLampwrightDlg::backendIndex() const {
    return m_backendCombo->currentIndex();
}

void CLampwrightDlg::setBackendIndex(int index) {
    m_backendCombo->setCurrentIndex(index);
}

bool CLampwrightDlg::openOutputChecked() const {
    return m_openOutputCheck->isChecked();
}

void CLampwrightDlg::setOpenOutputChecked(bool checked) {
    m_openOutputCheck->setChecked(checked);
}

bool CLampwrightDlg::autoCloseChecked() const {
    return m_autoCloseCheck->isChecked();
}

void CLampwrightDlg::setAutoCloseChecked(bool checked) {
    m_autoCloseCheck->setChecked(checked);
}

ReportOptions CLampwrightDlg::reportOptions() const {
    return m_optionsPage->reportOptions();
}

void CLampwrightDlg::showReportOptions(const ReportOptions& options) {
    m_optionsPage->showReportOptions(options);
}

std::string CLampwrightDlg::outputNameText() const {
    return m_optionsPage->outputNameText();
}

void CLampwrightDlg::setOutputNameText(const std::string& name) {
    m_optionsPage->setOutputNameText(name);
}

std::string CLampwrightDlg::folderEditText() const {
    return m_playerPage->folderEditText();
}

void CLampwrightDlg::setFolderEditText(const std::string& folder) {
    m_playerPage->setFolderEditText(folder);
}

void CLampwrightDlg::setFolderCaption(const std::string& caption, const std::string& hint) {
    m_playerPage->setFolderCaption(caption, hint);
}

void CLampwrightDlg::setSearchStatus(const std::string& text) {
    m_playerPage->setSearchStatus(text);
}

void CLampwrightDlg::clearFoundLines() {
    m_playerPage->clearFoundLines();
}

void CLampwrightDlg::addFoundLine(const std::string& name) {
    m_playerPage->addFoundLine(name);
}

void CLampwrightDlg::setFoundLinesRedraw(bool enabled) {
    m_playerPage->setFoundLinesRedraw(enabled);
}

std::optional<std::string> CLampwrightDlg::selectedFoundLine() const {
    return m_playerPage->selectedFoundLine();
}

void CLampwrightDlg::showChosenLines(const std::vector<std::string>& names, int selected) {
    m_playerPage->showChosenLines(names, selected);
}

int CLampwrightDlg::selectedChosenLine() const {
    return m_playerPage->selectedChosenLine();
}

bool CLampwrightDlg::chosenListHolds(const std::string& name) const {
    return m_playerPage->chosenListHolds(name);
}

std::optional<ReferenceMode> CLampwrightDlg::checkedReference() const {
    return m_playerPage->checkedReference();
}

void CLampwrightDlg::setCheckedReference(ReferenceMode mode) {
    m_playerPage->setCheckedReference(mode);
}

std::int64_t CLampwrightDlg::startDate() const {
    return m_playerPage->startDate();
}

void CLampwrightDlg::setStartDate(std::int64_t time) {
    m_playerPage->setStartDate(time);
}

std::int64_t CLampwrightDlg::endDate() const {
    return m_playerPage->endDate();
}

void CLampwrightDlg::setEndDate(std::int64_t time) {
    m_playerPage->setEndDate(time);
}

void CLampwrightDlg::setSideReportStatus(const std::string& text) {
    m_playerPage->setSideReportStatus(text);
}

void CLampwrightDlg::setBusy(bool busy) {
    if (busy) {
        m_waitCursor.emplace();
    } else {
        m_waitCursor.reset();
    }
}

void CLampwrightDlg::closeSoon() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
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

void CLampwrightDlg::reject() {
    if (!m_presenter.mayClose()) return;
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
