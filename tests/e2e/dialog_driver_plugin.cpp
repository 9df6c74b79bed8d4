// Drives the real program's dialog from inside its own process, as a user would: Qt loads this
// plugin into any Qt program that names it in QT_QPA_GENERIC_PLUGINS (QT_PLUGIN_PATH pointing at
// the folder above "generic"). It waits for the main dialog, clicks "再読込" to fill the found
// tables, saves a screenshot of each tab as the X server shows it into the folder
// LAMPWRIGHT_DRIVER_OUTPUT (their names end in LAMPWRIGHT_DRIVER_SUFFIX), noting any button that
// lies off the screen, clicks "html出力" and then "クリア状況出力", answers the box that follows
// each and closes the dialog. What it did goes line by line into "dialog_driver.txt" in the working folder.

#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kTickMilliseconds = 200;
constexpr int kSettleTicks = 3;  // time to paint after a change, before a screenshot
constexpr qint64 kGiveUpMilliseconds = 90'000;

class DialogDriver final : public QObject {
public:
    DialogDriver()
        : m_output(qEnvironmentVariable("LAMPWRIGHT_DRIVER_OUTPUT")),
          m_suffix(qEnvironmentVariable("LAMPWRIGHT_DRIVER_SUFFIX")) {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(kTickMilliseconds);
        m_running.start();
    }

private:
    enum class Stage {
        FindDialog,
        SearchTables,
        ShootBasicTab,
        ShootOptionsTab,
        ClickHtmlOutput,
        ClickClearStatus,
        AnswerBox,
        CloseDialog,
        Done
    };

    void step() {
        if (m_running.elapsed() > kGiveUpMilliseconds) giveUp();
        if (m_settle > 0) {
            --m_settle;
            return;
        }
        switch (m_stage) {
            case Stage::FindDialog:
                findDialog();
                break;
            case Stage::SearchTables:
                searchTables();
                break;
            case Stage::ShootBasicTab:
                shoot("dialog_tab1_basic");
                showTab(1);
                m_stage = Stage::ShootOptionsTab;
                break;
            case Stage::ShootOptionsTab:
                shoot("dialog_tab2_options");
                showTab(0);
                m_stage = Stage::ClickHtmlOutput;
                break;
            case Stage::ClickHtmlOutput:
                clickAndAnswer("htmlOutputButton", "html出力", Stage::ClickClearStatus);
                break;
            case Stage::ClickClearStatus:
                clickAndAnswer("clearStatusButton", "クリア状況出力", Stage::CloseDialog);
                break;
            case Stage::AnswerBox:
                answerBox();
                break;
            case Stage::CloseDialog:
                note("close the dialog");
                m_stage = Stage::Done;
                m_dialog->close();
                break;
            case Stage::Done:
                break;
        }
    }

    void findDialog() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "mainDialog" || !window->isVisible()) continue;
            if (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) continue;
            m_dialog = window;
            note("dialog shown: " + window->windowTitle().toStdString() + " " +
                 std::to_string(window->width()) + "x" + std::to_string(window->height()));
            m_settle = kSettleTicks;
            m_stage = Stage::SearchTables;
        }
    }

    // "再読込" fills the found list, so that the screenshot shows both lists in use.
    void searchTables() {
        QTest::mouseClick(m_dialog->findChild<QPushButton*>("reloadButton"), Qt::LeftButton);
        note("search: " + m_dialog->findChild<QLabel*>("searchStatusLabel")->text().toStdString());
        m_settle = kSettleTicks;
        m_stage = Stage::ShootBasicTab;
    }

    void showTab(int index) {
        auto* tabs = m_dialog->findChild<QTabWidget*>("settingsTabWidget");
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        note("tab " + std::to_string(tabs->currentIndex()) + ": " +
             tabs->tabText(tabs->currentIndex()).toStdString());
        m_settle = kSettleTicks;
    }

    void shoot(const char* name) {
        const QPixmap picture = m_dialog->screen()->grabWindow(m_dialog->winId());
        const QString path = m_output + "/" + name + m_suffix + ".png";
        note(std::string(picture.save(path) ? "screenshot " : "screenshot failed ") + path.toStdString());
        noteButtonsOffTheScreen();
    }

    // A button the screen cuts is one the user cannot press. One that a page has scrolled out of
    // its view is reached by scrolling; the part of it in view must be on the screen.
    void noteButtonsOffTheScreen() {
        const QRect screen = m_dialog->screen()->availableGeometry();
        std::string outside;
        for (const QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
            if (!button->isVisible()) continue;
            QRect area(button->mapToGlobal(QPoint(0, 0)), button->size());
            for (const QWidget* above = button->parentWidget(); above != nullptr; above = above->parentWidget()) {
                if (const auto* page = qobject_cast<const QScrollArea*>(above)) {
                    const QWidget* view = page->viewport();
                    area = area.intersected(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
                }
            }
            if (!area.isEmpty() && !screen.contains(area)) outside += " " + button->objectName().toStdString();
        }
        if (!screen.contains(m_dialog->geometry())) outside += " (the window)";
        note(outside.empty() ? "every button on the screen" : "off the screen:" + outside);
    }

    // Clicks the button `name` (labelled `label`), then goes on at `next` once its box is answered.
    void clickAndAnswer(const char* name, const std::string& label, Stage next) {
        // The click returns only when the run and its box are over. It runs outside this tick,
        // so that the ticks can go on meanwhile (a timer never fires inside its own handler) and
        // answer the box.
        m_stage = Stage::AnswerBox;
        m_afterBox = next;
        QTimer::singleShot(0, this, [this, name, label] {
            note("click " + label);
            QTest::mouseClick(m_dialog->findChild<QPushButton*>(name), Qt::LeftButton);
            if (m_stage == Stage::AnswerBox) {
                note("no box");
                m_stage = m_afterBox;
            }
        });
    }

    void answerBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        note("box " + box->windowTitle().toStdString() + ": " + box->text().toStdString());
        m_stage = m_afterBox;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    [[noreturn]] void giveUp() {
        note("gave up waiting");
        std::_Exit(3);
    }

    void note(const std::string& line) { std::ofstream("dialog_driver.txt", std::ios::app) << line << '\n'; }

    QString m_output;
    QString m_suffix;
    QTimer m_timer;
    QElapsedTimer m_running;
    Stage m_stage = Stage::FindDialog;
    Stage m_afterBox = Stage::CloseDialog;
    int m_settle = 0;
    QWidget* m_dialog = nullptr;
};

}  // namespace

class DialogDriverPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "dialog_driver.json")

public:
    QObject* create(const QString&, const QString&) override { return new DialogDriver; }
};

#include "dialog_driver_plugin.moc"
