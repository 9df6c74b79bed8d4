/*
 * Drives the main dialog through its named child widgets with synthetic clicks and keys, then
 * checks what reached the controls, the live settings, the files in the working folder, the log
 * and the recorded message boxes. Tests that need particular settings set them first, because
 * openDialog builds the dialog from them, and an answer is queued in platform.answers before an
 * action that asks a question. HtmlOutputTest adds a player folder complete enough for a report to
 * run. The last test installs its own platform to see the cursor at the moment of a platform call.
 */
#include "ui/main_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/backend_choice.h"
#include "sources/beatoraja/beatoraja_schema.h"
#include "support/fixtures.h"
#include "ui/dialog_fixture.h"
#include "ui/options_page.h"
#include "ui/player_page.h"

namespace {

// The same text covers a blank folder and one that does not exist; the tests below reach it both
// ways.
constexpr const char* kInvalidPlayerFolder =
    "プレイヤーフォルダへのパスが設定されていないか、無効です。\n有効なパスを指定してください。";

// The helpers look a widget up by its object name at each call, so these names are a contract
// between the dialog and its tests.
class MainDialogTest : public DialogTest {
protected:
    static QLineEdit* folderEdit(const CLampwrightDlg& dialog) {
        return child<QLineEdit>(dialog, "playerFolderEdit");
    }
    static QLineEdit* outputNameEdit(const CLampwrightDlg& dialog) {
        return child<QLineEdit>(dialog, "outputNameEdit");
    }
    static QComboBox* backendCombo(const CLampwrightDlg& dialog) {
        return child<QComboBox>(dialog, "backendComboBox");
    }

    // The user picks a backend in the combo with the keyboard.
    static void chooseBackend(CLampwrightDlg& dialog, Backend backend) {
        QComboBox* combo = backendCombo(dialog);
        combo->setFocus();
        // beatoraja is entry 0 and BMZ entry 1, so Down goes from the first to the second and Up
        // goes back. A key press also makes the combo emit its activated signal, which a call of
        // setCurrentIndex would not.
        QTest::keyClick(combo, backend == Backend::BMZ ? Qt::Key_Down : Qt::Key_Up);
    }

    // The mouse events are delivered before this returns, so callers can check results at once;
    // only a posted close needs processPendingEvents first.
    static void click(const CLampwrightDlg& dialog, const char* button) {
        QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
    }
};

// A beatoraja player whose report runs without warnings: empty databases, a results.db for
// the full-history timeline, and a page nobody asks to open.
class HtmlOutputTest : public MainDialogTest {
protected:
    // Runs before the test body, so a dialog opened there already finds this folder in the
    // settings. A test that wants the page opened sets openOutput back to true itself.
    HtmlOutputTest() {
        runSql("results.db", kResultsSchema);
        settings().playerFolder = install.playerFolder.string();
        settings().openOutput = false;
    }

    // Lives as long as the test and is built before the constructor body, which already needs its
    // paths.
    BeatorajaInstall install;
};

}  // namespace

TEST_F(MainDialogTest, StartsWithTheLiveSettingsOnTheFirstTab) {
    // Each value set here differs from the default, so a control that ignored the live settings
    // would fail its check below.
    processSettings().backend = Backend::BMZ;
    settings().openOutput = false;
    settings().autoClose = true;
    settings().report.lampFailed = true;
    settings().outputName = "week_{s_d}";
    auto dialog = openDialog();

    EXPECT_EQ(dialog->windowTitle(), "Lampwright");
    auto* tabs = child<QTabWidget>(*dialog, "settingsTabWidget");
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "基本設定");
    EXPECT_EQ(tabs->tabText(1), "詳細設定");
    EXPECT_TRUE(child<CTab1Page1Dlg>(*dialog, "playerPage")->isVisible());
    EXPECT_FALSE(child<CTab1Page2Dlg>(*dialog, "optionsPage")->isVisible());
    QComboBox* combo = backendCombo(*dialog);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "beatoraja");
    EXPECT_EQ(combo->itemText(1), "BMZ");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(child<QCheckBox>(*dialog, "openOutputCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*dialog, "autoCloseCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*dialog, "lampFailedCheckBox")->isChecked());
    EXPECT_EQ(outputNameEdit(*dialog)->text(), "week_{s_d}");

    // A tab widget hides the page of a tab that is not current, so the two visibilities must swap.
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(child<CTab1Page1Dlg>(*dialog, "playerPage")->isVisible());
    EXPECT_TRUE(child<CTab1Page2Dlg>(*dialog, "optionsPage")->isVisible());
}

TEST_F(MainDialogTest, NoTextIsClippedAtTheInitialSize) {
    // The application font is shared by the whole process. It is kept here and put back after each
    // case, or the large one would reach the next case and later tests.
    const QFont standardFont = QApplication::font();
    struct Case {
        const char* name;
        Backend backend;
        int pointSize;  // 0: the standard font
    } cases[] = {
        {"beatoraja", Backend::beatoraja, 0}, {"BMZ", Backend::BMZ, 0}, {"a large font", Backend::BMZ, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pointSize > 0) {
            QFont large = standardFont;
            large.setPointSize(c.pointSize);
            QApplication::setFont(large);
        }
        // Some captions depend on the backend, the folder caption for one, so both sets of text
        // are measured.
        processSettings().backend = c.backend;
        auto dialog = openDialog();
        auto* tabs = child<QTabWidget>(*dialog, "settingsTabWidget");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            processPendingEvents();
            int checked = 0;
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                // Leaves out the page of the other tab and whatever the dialog hides; their sizes
                // say nothing about what the user sees on this tab.
                if (!widget->isVisibleTo(dialog.get())) continue;
                if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLabel*>(widget)) continue;
                ++checked;
                // The size hint is the room the text needs in the current font, so a widget
                // smaller than its hint cuts the text off.
                EXPECT_GE(widget->width(), widget->sizeHint().width())
                    << widget->objectName().toStdString() << " on tab " << tab;
                EXPECT_GE(widget->height(), widget->sizeHint().height())
                    << widget->objectName().toStdString();
            }
            // Without this, a search that found no buttons or labels would pass with nothing
            // measured.
            EXPECT_GT(checked, 10);
        }
        QApplication::setFont(standardFont);
    }
}

TEST_F(MainDialogTest, TheControlsTextIsTheSameTwiceAfterStartAndAfterASave) {
    BeatorajaInstall install;
    settings().playerFolder = install.playerFolder.string();
    // The outer spaces are the point of the test: a save trims them, while a mere comparison must
    // leave them in the field.
    settings().outputName = "  spaced name  ";
    settings().tables = {{"Insane", "i.bmt"}};
    auto dialog = openDialog();
    // Two reads in a row must agree, and both must equal the saved text while nothing has been
    // changed. A read that altered a control, by trimming the name for example, would make an
    // untouched dialog look changed.
    const std::string atStart = dialog->presenter().settingsTextFromControls();
    EXPECT_EQ(dialog->presenter().settingsTextFromControls(), atStart);
    EXPECT_EQ(dialog->presenter().savedSettingsText(), atStart);
    // Comparing shows nothing and leaves the typed name alone.
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(outputNameEdit(*dialog)->text(), "  spaced name  ");

    clickBox(child<QCheckBox>(*dialog, "lampMaxCheckBox"));
    EXPECT_NE(dialog->presenter().settingsTextFromControls(), atStart);
    ASSERT_TRUE(dialog->presenter().saveFromControls());
    EXPECT_EQ(outputNameEdit(*dialog)->text(), "spaced name");
    // Taken afresh because the save rewrote the name field. The saved text has to follow the
    // trimmed name, or the dialog would count as changed right after its own save.
    const std::string afterSave = dialog->presenter().settingsTextFromControls();
    EXPECT_EQ(dialog->presenter().settingsTextFromControls(), afterSave);
    EXPECT_EQ(dialog->presenter().savedSettingsText(), afterSave);
}

TEST_F(MainDialogTest, SaveWritesExactlyWhatTheControlsShow) {
    BeatorajaInstall install;
    auto dialog = openDialog();
    auto* page = child<CTab1Page1Dlg>(*dialog, "playerPage");
    // Stands in for a search by filling both sides by hand: the presenter's tables and the page's
    // lines, in the same order.
    dialog->presenter().foundTables() = {{"Satellite", "/t/satellite.bmt"}, {"Insane", "/t/insane.bmt"}};
    for (const DifficultyTable& table : dialog->presenter().foundTables()) page->addFoundLine(table.name);
    auto* found = child<QListWidget>(*dialog, "foundTablesList");
    for (const char* name : {"Satellite", "Insane"}) {
        // The add button works on the selection. ClearAndSelect leaves just this line selected, so
        // each click adds one table and the chosen order is the order of the clicks: Satellite,
        // then Insane.
        found->setCurrentItem(found->findItems(name, Qt::MatchExactly).first(),
                              QItemSelectionModel::ClearAndSelect);
        click(*dialog, "addTableButton");
    }
    QTest::keyClicks(folderEdit(*dialog), QString::fromStdString(install.playerFolder.string()));
    clickBox(child<QRadioButton>(*dialog, "rangeRadioButton"));
    child<QDateEdit>(*dialog, "startDateEdit")->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(*dialog, "endDateEdit")->setDate(QDate(2024, 3, 9));
    child<QTabWidget>(*dialog, "settingsTabWidget")->setCurrentIndex(1);
    // Each click flips a box away from its default, so the expected settings below list exactly
    // the boxes clicked here and in the two lines after the loop.
    for (const char* box :
         {"lampMaxCheckBox", "lampFailedCheckBox", "showPlayTimeCheckBox", "historyTimelineCheckBox"}) {
        clickBox(child<QCheckBox>(*dialog, box));
    }
    clickBox(child<QCheckBox>(*dialog, "autoCloseCheckBox"));
    clickBox(child<QCheckBox>(*dialog, "openOutputCheckBox"));
    outputNameEdit(*dialog)->clear();
    // The slash and the colon are each replaced by an underscore, so a/b:{s_d} is saved as
    // a_b_{s_d}. The part in braces stays as typed in the setting and in the field, and is filled
    // in only for the current run, which gets a_b_01.
    QTest::keyClicks(outputNameEdit(*dialog), "a/b:{s_d}");

    click(*dialog, "saveSettingsButton");

    Settings expected = defaultSettings();
    expected.playerFolder = install.playerFolder.string();
    expected.tables = {{"Satellite", "/t/satellite.bmt"}, {"Insane", "/t/insane.bmt"}};
    expected.referenceMode = ReferenceMode::Range;
    expected.startDate = localTime(2024, 3, 1);
    expected.endDate = localTime(2024, 3, 9);
    expected.report.lampMax = false;
    expected.report.lampFailed = true;
    expected.report.showPlayTime = false;
    expected.report.historyTimeline = false;
    expected.autoClose = true;
    expected.openOutput = false;
    expected.outputName = "a_b_{s_d}";
    // Comparing the whole file with the serialized expectation also catches a change in a field
    // that no line above mentions.
    EXPECT_EQ(readFileBytes("settings.cfg"), serializeSettings(expected).value());
    // The same click writes this second file, which holds the backend and the auto close choice.
    EXPECT_EQ(readFileBytes("common.cfg"), "backend=beatoraja\r\nautoclose=1\r\n");
    EXPECT_EQ(outputNameEdit(*dialog)->text(), "a_b_{s_d}");
    EXPECT_EQ(currentRun().outputName, "a_b_01");
    // Only the first box is pinned down: the corrected name has to be announced before anything
    // else.
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(platform.boxes[0].caption, "ファイル名の自動修正");
    EXPECT_EQ(dialog->presenter().savedSettingsText(), dialog->presenter().settingsTextFromControls());
    EXPECT_TRUE(log.contains("[INFO] Settings saved\n"));
}

TEST_F(MainDialogTest, UncheckingEveryItemBoxIsSavedAsSuch) {
    BeatorajaInstall install;
    settings().playerFolder = install.playerFolder.string();
    auto dialog = openDialog();
    child<QTabWidget>(*dialog, "settingsTabWidget")->setCurrentIndex(1);
    for (QCheckBox* box : child<QWidget>(*dialog, "reportItemsGroupBox")->findChildren<QCheckBox*>()) {
        box->setChecked(false);
    }
    ASSERT_TRUE(dialog->presenter().saveFromControls());
    const ReportOptions saved = settings().report;
    for (const bool item :
         {saved.lampMax, saved.lampPerfect, saved.lampFullCombo, saved.lampExHard, saved.lampHard,
          saved.lampNormal, saved.lampEasy, saved.lampAssistEasy, saved.lampFailed, saved.bpSection,
          saved.scoreSection, saved.rankMaxMinus, saved.rankAaa, saved.rankAa, saved.rankA}) {
        EXPECT_FALSE(item);
    }
    // Not among the boxes unchecked above, so it must keep its value.
    EXPECT_TRUE(saved.showTotalNotes);
    // Resetting the live settings first makes the comparison below depend on what was written to
    // the file, not on values still in memory.
    processSettings().current = defaultSettings();
    ASSERT_TRUE(readSettingsIntoProcess());
    EXPECT_EQ(settings().report, saved);
}

TEST_F(MainDialogTest, AnInvalidFolderStopsTheSaveWithItsBox) {
    auto dialog = openDialog();
    QTest::keyClicks(folderEdit(*dialog), "/no/such/player");
    click(*dialog, "saveSettingsButton");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kInvalidPlayerFolder});
    // A refused save has to stop before it writes anything.
    EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
}

TEST_F(MainDialogTest, AFolderTheSystemCannotTestIsReportedAsASaveError) {
    auto dialog = openDialog();
    // A name longer than any file system allows: the existence test itself fails.
    const std::string folderName = "/" + std::string(300, 'x');
    QTest::keyClicks(folderEdit(*dialog), QString::fromStdString(folderName));
    EXPECT_FALSE(dialog->presenter().saveFromControls());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, "Lampwright");
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Error);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. What follows the heading comes from the system and is checked only for the
    // folder's name.
    EXPECT_EQ(platform.boxes[0].text.rfind("設定の読み取り・保存中にエラーが発生しました。\n\n", 0), 0u);
    EXPECT_NE(platform.boxes[0].text.find(folderName), std::string::npos);
    EXPECT_TRUE(log.contains("[ERROR] Exception while saving settings: "));
}

TEST_F(MainDialogTest, SwitchingWithABlankFolderAsksNothing) {
    auto dialog = openDialog();
    clickBox(child<QCheckBox>(*dialog, "lampMaxCheckBox"));  // an unsaved change that does not count

    chooseBackend(*dialog, Backend::BMZ);

    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(currentBackend(), Backend::BMZ);
    // The switch stores the new backend at once, without waiting for a save.
    EXPECT_EQ(readFileBytes("common.cfg"), "backend=bmz\r\n");
    EXPECT_TRUE(log.contains("[INFO] Backend: BMZ\n"));
    // There is no bmz/settings.cfg here, so BMZ starts from its defaults, which include an output
    // name of its own.
    EXPECT_EQ(outputNameEdit(*dialog)->text(), "latest_bmz");
    // The click above had cleared this box; loading the defaults checks it again, so the change
    // was dropped without a question.
    EXPECT_TRUE(child<QCheckBox>(*dialog, "lampMaxCheckBox")->isChecked());
    EXPECT_EQ(child<QLabel>(*dialog, "folderCaptionLabel")->text(), "profiles/*(Profile)");
    EXPECT_EQ(dialog->presenter().savedSettingsText(), dialog->presenter().settingsTextFromControls());
}

TEST_F(MainDialogTest, SwitchingRightAfterStartAsksNothing) {
    BeatorajaInstall install;
    // With a folder set, an unsaved change would bring up the question. The silence below
    // therefore shows that a freshly opened dialog counts as unchanged.
    settings().playerFolder = install.playerFolder.string();
    auto dialog = openDialog();
    chooseBackend(*dialog, Backend::BMZ);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(currentBackend(), Backend::BMZ);
    EXPECT_EQ(folderEdit(*dialog)->text(), "");
}

TEST_F(MainDialogTest, CancelKeepsTheBackendAndEveryControl) {
    settings().playerFolder = "/games/beatoraja/player/player1";
    auto dialog = openDialog();
    // The field now differs from the saved settings, which is the unsaved change the switch has to
    // ask about.
    folderEdit(*dialog)->setText("/games/beatoraja/player/player2");

    // The question comes up while the key press is being handled, so the answer must be waiting
    // before it.
    platform.answers = {MessageResult::Cancel};
    chooseBackend(*dialog, Backend::BMZ);

    ASSERT_EQ(platform.boxes.size(), 1u);
    const MessageBoxRequest& question = platform.boxes[0];
    EXPECT_EQ(question.text,
              "現在(beatoraja)の設定に、保存されていない変更があります。\n本体を BMZ "
              "に切り替える前に保存しますか？");
    EXPECT_EQ(question.caption, "本体の切り替え");
    EXPECT_EQ(question.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(currentBackend(), Backend::beatoraja);
    // The key press had already moved the combo to BMZ, so cancelling has to move it back.
    EXPECT_EQ(backendCombo(*dialog)->currentIndex(), 0);
    EXPECT_EQ(folderEdit(*dialog)->text(), "/games/beatoraja/player/player2");
    // A cancelled switch must not change which backend the next start uses.
    EXPECT_FALSE(std::filesystem::exists("common.cfg"));
}

TEST_F(MainDialogTest, YesWithAFailingSaveKeepsTheBackendAndReloadsNothing) {
    settings().tables = {{"Insane", "i.bmt"}};
    auto dialog = openDialog();
    folderEdit(*dialog)->setText("/no/such/player");
    outputNameEdit(*dialog)->setText("kept");

    platform.answers = {MessageResult::Yes};
    chooseBackend(*dialog, Backend::BMZ);

    // The question about the switch comes first, then the box of the save that failed.
    EXPECT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts().back(), kInvalidPlayerFolder);
    EXPECT_EQ(currentBackend(), Backend::beatoraja);
    EXPECT_EQ(backendCombo(*dialog)->currentIndex(), 0);
    // Loading any settings would replace the typed folder, the typed name and the chosen table.
    // All three are still there, so nothing was reloaded.
    EXPECT_EQ(folderEdit(*dialog)->text(), "/no/such/player");
    EXPECT_EQ(outputNameEdit(*dialog)->text(), "kept");
    EXPECT_EQ(child<QListWidget>(*dialog, "chosenTablesList")->count(), 1);
    EXPECT_FALSE(log.contains("[INFO] Backend: BMZ"));
}

TEST_F(MainDialogTest, YesSavesThenSwitches) {
    BeatorajaInstall install;
    auto dialog = openDialog();
    folderEdit(*dialog)->setText(QString::fromStdString(install.playerFolder.string()));

    platform.answers = {MessageResult::Yes};
    chooseBackend(*dialog, Backend::BMZ);

    EXPECT_EQ(currentBackend(), Backend::BMZ);
    // The file begins with the player folder. Finding the typed one there shows that the save ran
    // before the switch loaded BMZ's blank folder into the field.
    EXPECT_EQ(readFileBytes("settings.cfg").rfind(install.playerFolder.string() + "\r\n", 0), 0u);
    EXPECT_EQ(folderEdit(*dialog)->text(), "");
    // The save wrote both lines and the switch then changed only the backend. When nothing was
    // saved before, as in SwitchingWithABlankFolderAsksNothing, the file holds the backend line
    // alone.
    EXPECT_EQ(readFileBytes("common.cfg"), "backend=bmz\r\nautoclose=0\r\n");
}

TEST_F(MainDialogTest, NoLoadsTheOtherBackendsSettingsOrItsDefaults) {
    struct Case {
        const char* name;
        bool bmzSettingsExist;
        const char* folder;
        const char* outputName;
        int chosenTables;
    } cases[] = {{"with bmz/settings.cfg", true, "/bmz/data/profiles/default", "bmz_week", 1},
                 {"without it", false, "", "latest_bmz", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one process and one working folder, so the settings and the bmz folder
        // left by the first case are cleared before the second.
        resetProcessSettings();
        std::filesystem::remove_all("bmz");
        if (c.bmzSettingsExist) {
            std::filesystem::create_directories("bmz");
            // Holds a folder, one table, an output name and a reference mode unlike the defaults,
            // so a switch that fell back to the defaults would show in the checks below.
            writeFileBytes(
                "bmz/settings.cfg",
                std::string(c.folder) +
                    "\r\nInsane\thttps://example.org/insane\r\n1\r\n1 1 1 1 1 1 1 1 0 0 1 1 0 1 1\r\n"
                    "2024-01-01\r\n2024-01-02\r\n0 1 0 0 1 0 0 1 0\r\nbmz_week\r\n1\r\n");
        }
        settings().playerFolder = "/games/beatoraja/player/player1";
        // Two tables here against one or none on the other side: if the switch added to the list
        // instead of replacing it, the count would be 3 or 2 rather than 1 or 0.
        settings().tables = {{"Satellite", "s.bmt"}, {"Overjoy", "o.bmt"}};
        auto dialog = openDialog();
        auto* page = child<CTab1Page1Dlg>(*dialog, "playerPage");
        // Leaves results of the old backend on the page. The found table and both status texts
        // must be gone after the switch, because they describe a folder that is no longer shown.
        dialog->presenter().foundTables() = {{"Satellite", "s.bmt"}};
        page->addFoundLine("Satellite");
        page->setSearchStatus("難易度表の検索が完了しました");
        page->setSideReportStatus("出力失敗");
        clickBox(child<QCheckBox>(*dialog, "lampMaxCheckBox"));

        // Drops the boxes of the previous case and of opening the dialog, so the single box
        // counted below is the switch's question.
        platform.boxes.clear();
        platform.answers = {MessageResult::No};
        chooseBackend(*dialog, Backend::BMZ);

        EXPECT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(currentBackend(), Backend::BMZ);
        EXPECT_EQ(folderEdit(*dialog)->text(), c.folder);
        EXPECT_EQ(outputNameEdit(*dialog)->text(), c.outputName);
        // Checked again in both cases, although the click above had cleared it: answering No
        // discards the change.
        EXPECT_TRUE(child<QCheckBox>(*dialog, "lampMaxCheckBox")->isChecked());
        EXPECT_EQ(child<QListWidget>(*dialog, "foundTablesList")->count(), 0);
        EXPECT_TRUE(dialog->presenter().foundTables().empty());
        EXPECT_EQ(child<QListWidget>(*dialog, "chosenTablesList")->count(), c.chosenTables);
        // Selected only when BMZ's file was read, since the defaults use another reference mode.
        EXPECT_EQ(child<QRadioButton>(*dialog, "lastLaunchRadioButton")->isChecked(), c.bmzSettingsExist);
        EXPECT_EQ(child<QLabel>(*dialog, "searchStatusLabel")->text(), "");
        EXPECT_EQ(child<QLabel>(*dialog, "sideReportStatusLabel")->text(), "");
        EXPECT_EQ(dialog->presenter().savedSettingsText(), dialog->presenter().settingsTextFromControls());
        // Nothing was saved for the backend that was left.
        EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
    }
}

TEST_F(MainDialogTest, AnUnreadableDateInTheOtherSettingsIsShownAndTheSwitchGoesOn) {
    std::filesystem::create_directories("bmz");
    // The last line has the form of a date, but the reader refuses its value, the day before the
    // Unix epoch. The folder and the options stand ahead of it and are read first.
    writeFileBytes("bmz/settings.cfg",
                   "/bmz/data/profiles/default\r\n0\r\n1 1 1 1 1 1 1 1 0 0 1 1 0 1 1\r\n1969-12-31\r\n");
    auto dialog = openDialog();
    chooseBackend(*dialog, Backend::BMZ);
    EXPECT_EQ(currentBackend(), Backend::BMZ);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"設定ファイル(settings.cfg)の日付が不正です: 1969-12-31"});
    EXPECT_TRUE(log.contains(
        "[ERROR] Failed to read settings: 設定ファイル(settings.cfg)の日付が不正です: 1969-12-31\n"));
    // What was read before the date stays and is shown.
    EXPECT_EQ(folderEdit(*dialog)->text(), "/bmz/data/profiles/default");
    // The partly read settings are also the new basis for comparison, so they do not count as
    // unsaved changes.
    EXPECT_EQ(dialog->presenter().savedSettingsText(), dialog->presenter().settingsTextFromControls());
}

TEST_F(MainDialogTest, ACommonCfgThatCannotBeWrittenIsAWarningOfTheSwitch) {
    // A directory with the file's name keeps the file from being written.
    std::filesystem::create_directories("common.cfg");
    // Left over on purpose: the box below may list only the switch's own warning, so older ones
    // have to be dropped first.
    addWarning("a warning left from before");
    auto dialog = openDialog();
    chooseBackend(*dialog, Backend::BMZ);
    EXPECT_EQ(currentBackend(), Backend::BMZ);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "本体の切り替えで以下の警告があります。\n\n"
              "・共通設定(common.cfg)を書き込めませんでした。次回起動時は前の本体で起動します。\n\n");
    EXPECT_EQ(platform.boxes[0].caption, "警告");
}

TEST_F(MainDialogTest, EscapeClosesTheDialogButEnterNever) {
    auto dialog = openDialog();
    for (QWidget* focus : {static_cast<QWidget*>(folderEdit(*dialog)),
                           static_cast<QWidget*>(child<QCheckBox>(*dialog, "autoCloseCheckBox")),
                           static_cast<QWidget*>(backendCombo(*dialog))}) {
        focus->setFocus();
        // Qt reports the main Return key and the keypad's Enter as different keys, and a QDialog
        // by default lets either press its default button, so both are tried.
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Enter);
        processPendingEvents();
        EXPECT_TRUE(dialog->isVisible()) << focus->objectName().toStdString();
    }
    // The player folder is blank here, so a save or a report started by Enter would have shown its
    // complaint.
    EXPECT_TRUE(platform.boxes.empty());
    folderEdit(*dialog)->setFocus();
    QTest::keyClick(folderEdit(*dialog), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

// Escape and the title bar's close button ask about unsaved changes as the backend switch does.
TEST_F(MainDialogTest, ClosingWithUnsavedChangesAsksFirst) {
    BeatorajaInstall install;
    settings().playerFolder = install.playerFolder.string();
    struct Case {
        const char* name;
        MessageResult answer;
        bool byEscape;
        bool closed;
        bool saved;
    } cases[] = {
        {"cancel by Escape", MessageResult::Cancel, true, false, false},
        {"cancel by the close button", MessageResult::Cancel, false, false, false},
        {"discard", MessageResult::No, true, true, false},
        {"save", MessageResult::Yes, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so that the existence check below tells about this case alone.
        std::filesystem::remove("settings.cfg");
        platform.boxes.clear();
        platform.answers = {c.answer};
        auto dialog = openDialog();
        // Turns the box from off to on, which is the only unsaved change in each case.
        clickBox(child<QCheckBox>(*dialog, "autoCloseCheckBox"));
        if (c.byEscape) {
            QTest::keyClick(folderEdit(*dialog), Qt::Key_Escape);
        } else {
            // Sends the dialog a close event, as the title bar's button does.
            dialog->close();
        }
        processPendingEvents();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text,
                  "設定に、保存されていない変更があります。\n終了する前に保存しますか？");
        EXPECT_EQ(platform.boxes[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(dialog->isVisible(), !c.closed);
        EXPECT_EQ(std::filesystem::exists("settings.cfg"), c.saved);
        if (c.saved) {
            EXPECT_TRUE(readSettingsIntoProcess());
            EXPECT_TRUE(settings().autoClose);
        }
        // Saving leaves auto close switched on in the live settings. Putting it back lets each
        // case start with the box off, so the click above turns it on.
        settings().autoClose = false;
    }
}

TEST_F(MainDialogTest, ARangeThatEndsBeforeItStartsIsNeitherSavedNorWritten) {
    BeatorajaInstall install;
    settings().playerFolder = install.playerFolder.string();
    auto dialog = openDialog();
    clickBox(child<QRadioButton>(*dialog, "rangeRadioButton"));
    child<QDateEdit>(*dialog, "startDateEdit")->setDate(QDate(2026, 12, 6));
    // The end lies four days before the start, 2 December against 6 December.
    child<QDateEdit>(*dialog, "endDateEdit")->setDate(QDate(2026, 12, 2));
    // Either button saves the controls first. A refused save must also hold back what would follow
    // it: the page and score.db, the snapshot of the scores.
    for (const char* button : {"saveSettingsButton", "htmlOutputButton"}) {
        SCOPED_TRACE(button);
        platform.boxes.clear();
        click(*dialog, button);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{kReversedRangeMessage});
        EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
        EXPECT_FALSE(std::filesystem::exists("latest.html"));
        EXPECT_FALSE(std::filesystem::exists("score.db"));
    }
    // One day is a range.
    child<QDateEdit>(*dialog, "endDateEdit")->setDate(QDate(2026, 12, 6));
    platform.boxes.clear();
    click(*dialog, "saveSettingsButton");
    EXPECT_TRUE(std::filesystem::exists("settings.cfg"));
}

TEST_F(MainDialogTest, TheWorkingFolderAsThePlayerFolderIsNeitherSavedNorWritten) {
    // A snapshot is written to score.db in the working folder. If that were also the player's
    // folder, it would replace the real scores; this text shows whether the file was touched.
    writeFileBytes("score.db", "the player's own scores");
    settings().playerFolder = folder.path().string();
    auto dialog = openDialog();
    for (const char* button : {"saveSettingsButton", "htmlOutputButton"}) {
        SCOPED_TRACE(button);
        platform.boxes.clear();
        click(*dialog, button);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{kWorkingFolderIsPlayerFolderMessage});
        EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
        EXPECT_FALSE(std::filesystem::exists("latest.html"));
        EXPECT_EQ(readFileBytes("score.db"), "the player's own scores");
    }
}

TEST_F(MainDialogTest, TheSavedFolderIsSearchedAtStartAndEveryOperationClearsTheSideReportsStatus) {
    const std::filesystem::path player = folder.path() / "beatoraja" / "player" / "player1";
    std::filesystem::create_directories(player);
    // The search looks in the table folder beside the player folder's parent: from
    // beatoraja/player/player1 it reaches beatoraja/table.
    writeFileBytes(folder.path() / "beatoraja" / "table" / "insane.bmt", gzipBytes(R"({"name": "Insane"})"));
    settings().playerFolder = player.string();
    // Opening the dialog runs the search by itself, so the list is filled before a button is
    // pressed.
    auto dialog = openDialog();
    EXPECT_EQ(child<QListWidget>(*dialog, "foundTablesList")->count(), 1);
    EXPECT_EQ(child<QLabel>(*dialog, "searchStatusLabel")->text(), "難易度表の検索が完了しました");

    auto* page = child<CTab1Page1Dlg>(*dialog, "playerPage");
    for (const char* button : {"saveSettingsButton", "htmlOutputButton", "reloadButton", "rankingButton"}) {
        SCOPED_TRACE(button);
        // Set again before each click; otherwise the first button would clear the text and the
        // later ones would pass without doing anything.
        page->setSideReportStatus("出力成功");
        click(*dialog, button);
        EXPECT_EQ(child<QLabel>(*dialog, "sideReportStatusLabel")->text(), "");
    }
}

TEST_F(MainDialogTest, EnterPressesTheFocusedButton) {
    auto dialog = openDialog();
    auto* save = child<QPushButton>(*dialog, "saveSettingsButton");
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    // The player folder is blank, so the save's complaint is the proof that the key pressed the
    // button.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kInvalidPlayerFolder});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainDialogTest, EnterAndEscapeOnTheOptionsPageDoNothing) {
    BeatorajaInstall install;
    settings().playerFolder = install.playerFolder.string();
    auto dialog = openDialog();
    child<QTabWidget>(*dialog, "settingsTabWidget")->setCurrentIndex(1);
    // From the folder field on the other page, Escape closes the dialog. Here the same key must
    // have no effect, in a text field and in a check box alike.
    for (QWidget* focus : {static_cast<QWidget*>(outputNameEdit(*dialog)),
                           static_cast<QWidget*>(child<QCheckBox>(*dialog, "showMinBpCheckBox"))}) {
        focus->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(focus, key);
        processPendingEvents();
        EXPECT_TRUE(dialog->isVisible()) << focus->objectName().toStdString();
    }
    // The folder is valid, so a save started by Enter would have succeeded and left this file.
    EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(HtmlOutputTest, WithoutWarningsTheSuccessBoxShows) {
    auto dialog = openDialog();
    // A run has to start with an empty list of warnings. If this one were kept, the warning box
    // would show in place of the success box.
    addWarning("a warning of an earlier operation");
    click(*dialog, "htmlOutputButton");
    EXPECT_TRUE(std::filesystem::exists("latest.html"));
    EXPECT_TRUE(std::filesystem::exists("score.db"));
    ASSERT_EQ(platform.boxes.size(), 1u);
    // The message says where the page went.
    EXPECT_EQ(platform.boxes[0].text,
              "HTMLの生成に成功しました。\n" + (std::filesystem::current_path() / "latest.html").string());
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Information);
    EXPECT_TRUE(log.contains("[INFO] Process completed successfully\n"));
    processPendingEvents();
    EXPECT_TRUE(dialog->isVisible());
    // Qt keeps override cursors on a stack, so a wait cursor that was not taken off would stay
    // after the run.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The clear status reads the whole dialog, so it saves the controls first, as html出力 does, and
// reports on the side reports' status line; it takes no snapshot and never closes the window.
TEST_F(HtmlOutputTest, TheClearStatusButtonSavesTheControlsAndWritesItsPage) {
    settings().autoClose = true;
    auto dialog = openDialog();
    auto* status = child<QLabel>(*dialog, "sideReportStatusLabel");
    click(*dialog, "clearStatusButton");
    EXPECT_TRUE(std::filesystem::exists("settings.cfg"));
    EXPECT_NE(readFileBytes("clear.html").find("<h1>クリア状況</h1>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("score.db"));
    EXPECT_EQ(status->text(), "出力成功");
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"クリア状況の生成に成功しました。\n" +
                                       (std::filesystem::current_path() / "clear.html").string()});
    processPendingEvents();
    EXPECT_TRUE(dialog->isVisible());

    // Without the score log the page cannot be made, so the same button now has to replace its
    // success text with the failure text.
    std::filesystem::remove(install.scoreLog);
    click(*dialog, "clearStatusButton");
    EXPECT_EQ(status->text(), "出力失敗");
    // The success box from the first click is still recorded, which puts the new one at index 1.
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[1].rfind("scorelog.db が見つかりません。", 0), 0u) << boxTexts()[1];
    // The failing path has to take the wait cursor off too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HtmlOutputTest, WithoutWarningsAndAutoCloseTheWindowClosesWithoutABox) {
    settings().autoClose = true;
    auto dialog = openDialog();
    click(*dialog, "htmlOutputButton");
    EXPECT_TRUE(std::filesystem::exists("latest.html"));
    EXPECT_TRUE(platform.boxes.empty());
    // The run only posts the close, so the window is still there until events are processed.
    processPendingEvents();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(HtmlOutputTest, WithWarningsTheDialogStaysOpenWhateverAutoCloseSays) {
    settings().autoClose = true;
    settings().openOutput = true;
    // Makes the platform report that the page could not be opened. The page itself exists, so this
    // is a warning and not an error, but auto close gives way so that the user can read it.
    platform.openResult = {false, 2};
    auto dialog = openDialog();
    click(*dialog, "htmlOutputButton");
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"HTMLの生成は完了しましたが、以下の警告があります。\n\n"
                                       "・生成したHTMLをブラウザで開けませんでした: latest.html\n\n"});
    processPendingEvents();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(HtmlOutputTest, AFailingRunShowsItsErrorAndStaysOpen) {
    settings().autoClose = true;
    // The folder itself is still there, so the save passes and the failure comes from the run.
    std::filesystem::remove(install.scoreDb);
    auto dialog = openDialog();
    click(*dialog, "htmlOutputButton");
    const std::string message = "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n" +
                                install.scoreDb.string();
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"処理中に以下のエラーが発生しました。\n【エラー詳細】\n" + message});
    // The log gets the bare message, without the heading that the box puts before it.
    EXPECT_TRUE(log.contains("[ERROR] " + message + "\n"));
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
    processPendingEvents();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(HtmlOutputTest, AFailingSaveRunsNothing) {
    auto dialog = openDialog();
    // The live settings still hold a valid folder. The emptied field has to win, since a run must
    // use what the controls show.
    folderEdit(*dialog)->clear();
    click(*dialog, "htmlOutputButton");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kInvalidPlayerFolder});
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
}

TEST_F(HtmlOutputTest, TheSaveButtonTakesTheSnapshotAndShowsItsWarnings) {
    auto dialog = openDialog();
    addWarning("a warning of an earlier operation");
    click(*dialog, "saveSettingsButton");
    EXPECT_TRUE(std::filesystem::exists("settings.cfg"));
    EXPECT_TRUE(std::filesystem::exists("score.db"));
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
    // This button stays silent when all went well, and the older warning must not show either.
    EXPECT_TRUE(platform.boxes.empty());

    std::filesystem::remove("score.db");
    std::filesystem::create_directories("score.db");  // the snapshot cannot be written
    click(*dialog, "saveSettingsButton");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind("以下の警告があります。\n\n・", 0), 0u) << platform.boxes[0].text;
}

namespace {

// Notes which cursor the program shows whenever the core asks the platform for something.
class CursorWatchingPlatform final : public Platform {
public:
    CursorWatchingPlatform() { setPlatform(this); }
    ~CursorWatchingPlatform() override { setPlatform(nullptr); }
    // The platform is registered by address. A copy would not be registered itself, yet its
    // destructor would end the registration of the original.
    CursorWatchingPlatform(const CursorWatchingPlatform&) = delete;
    CursorWatchingPlatform& operator=(const CursorWatchingPlatform&) = delete;

    // Answers at once with the box's default button, so a click that leads to a box runs through
    // without a queued answer.
    MessageResult showMessage(const MessageBoxRequest& request) override {
        noteCursor();
        return request.defaultButton;
    }
    std::optional<std::filesystem::path> pickFolder(const std::string&,
                                                    const std::filesystem::path&) override {
        return std::nullopt;
    }
    OpenResult openWithAssociatedProgram(const std::filesystem::path&) override {
        noteCursor();
        // Reporting success keeps a warning box from adding an entry of its own to the list.
        return {true, 0};
    }

    std::vector<int> cursors;  // Qt::CursorShape, -1 for none

private:
    void noteCursor() {
        const QCursor* cursor = QApplication::overrideCursor();
        // Qt returns null when no override is set. Its cursor shapes count up from 0, so -1 cannot
        // be taken for one.
        cursors.push_back(cursor == nullptr ? -1 : cursor->shape());
    }
};

}  // namespace

TEST_F(HtmlOutputTest, TheWaitCursorShowsWhileAReportOrASearchRuns) {
    // A table file that cannot be unpacked makes the search warn, which gives the platform a call
    // to note while the search is still running.
    writeFileBytes(install.root / "table" / "broken.bmt", "not gzip");
    settings().openOutput = true;
    auto dialog = openDialog();
    // Installed only after the dialog has opened, because opening already searches the folder and
    // the broken table's warning would add an entry before the first click.
    CursorWatchingPlatform watching;

    click(*dialog, "htmlOutputButton");  // opens the page during the run, then the success box
    click(*dialog, "reloadButton");      // the broken table file's warning shows inside the search

    // In order: the page opening during the run, the success box after it, and the warning during
    // the search. The -1 in the middle matters because the success box waits for the user, so the
    // wait cursor has to be gone before it shows.
    EXPECT_EQ(watching.cursors, (std::vector<int>{Qt::WaitCursor, -1, Qt::WaitCursor}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
