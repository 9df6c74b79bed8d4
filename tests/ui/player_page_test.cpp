/*
 * Drives the player page inside the whole dialog with clicks, keys and typed text, then checks the
 * widgets, the presenter and the calls that reached the platform. Where a test needs particular
 * settings, it fills them in before opening the dialog, because the page takes its start values
 * from them. Found and chosen tables exist twice, as a list in the presenter and as lines in a
 * list widget, so several tests compare both. The side report tests also look at the files written
 * to the current directory.
 */
#include "ui/player_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "side_reports/side_report_fixture.h"
#include "support/fixtures.h"
#include "ui/dialog_fixture.h"

namespace {

// Settings outlive a single dialog, so a test that opens several in a loop has to overwrite or
// clear what the previous round put there.
class PlayerPageTest : public DialogTest {
protected:
    // The dialog on the live settings, shown and active, its first page on top.
    std::unique_ptr<CLampwrightDlg> openPage() { return openDialog(); }

    // The reference points into the dialog, so it is good only as long as the dialog lives.
    static CTab1Page1Dlg& playerPage(const CLampwrightDlg& dialog) {
        return *child<CTab1Page1Dlg>(dialog, "playerPage");
    }

    // Found tables as a search leaves them: in the presenter's list and, sorted, in the page's list.
    static void findTables(CLampwrightDlg& dialog, const std::vector<DifficultyTable>& tables) {
        // Both lists have to be filled: the page's line holds just the name, and the path that
        // adding needs can come only from the presenter's list.
        for (const DifficultyTable& table : tables) {
            dialog.presenter().foundTables().push_back(table);
            playerPage(dialog).addFoundLine(table.name);
        }
    }

    static QStringList lines(const QListWidget& list) {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
        return texts;
    }

    // Returns -1 for no selection, the value the case tables use. It asks for the selected items
    // because the current row of a Qt list need not be selected.
    static int selectedRow(const QListWidget& list) {
        const QList<QListWidgetItem*> selected = list.selectedItems();
        return selected.isEmpty() ? -1 : list.row(selected.first());
    }

    static void selectLine(QListWidget& list, const QString& text) {
        // MatchExactly respects letter case, so "Insane" and "INSANE" find different lines.
        const QList<QListWidgetItem*> items = list.findItems(text, Qt::MatchExactly);
        // A fatal assertion leaves this helper but not the calling test. It does keep first() from
        // running on an empty list.
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        list.setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
    }

    // A dialog whose chosen list holds `names` (paths "<name>.bmt"), line `selected` selected.
    std::unique_ptr<CLampwrightDlg> pageWithChosen(const std::vector<std::string>& names, int selected) {
        // This appends, so a caller that loops must clear the tables first. It also has to happen
        // before openPage(), which fills the chosen list from the settings.
        for (const std::string& name : names)
            settings().tables.push_back({name, name + ".bmt"});
        auto page = openPage();
        auto* chosen = child<QListWidget>(*page, "chosenTablesList");
        // A negative number leaves the fresh list alone, and the cases using -1 rely on it opening
        // with no selection.
        if (selected >= 0) chosen->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
        return page;
    }

    // Names in the presenter's chosen list, in order. The highlighted line of a widget plays no
    // part in this.
    static std::vector<std::string> selectedNames(CLampwrightDlg& dialog) {
        std::vector<std::string> names;
        for (const DifficultyTable& table : dialog.presenter().chosenTables()) names.push_back(table.name);
        return names;
    }
};

}  // namespace

TEST_F(PlayerPageTest, StartsFromTheLiveSettings) {
    settings().playerFolder = "/games/beatoraja/player/player1";
    settings().referenceMode = ReferenceMode::LastLaunch;
    settings().startDate = localTime(2024, 3, 1, 13, 5);
    settings().endDate = localTime(2024, 3, 9, 8);
    settings().tables = {{"Satellite", "s.bmt"}, {"Insane", "i.bmt"}};
    auto page = openPage();

    EXPECT_EQ(child<QLineEdit>(*page, "playerFolderEdit")->text(), "/games/beatoraja/player/player1");
    EXPECT_EQ(page->presenter().playerFolder(), "/games/beatoraja/player/player1");
    EXPECT_TRUE(child<QRadioButton>(*page, "lastLaunchRadioButton")->isChecked());
    EXPECT_EQ(lines(*child<QListWidget>(*page, "chosenTablesList")), QStringList({"Satellite", "Insane"}));
    EXPECT_EQ(child<QListWidget>(*page, "foundTablesList")->count(), 0);
    // The time of day has to survive as well, although the page edits these values with date
    // pickers.
    EXPECT_EQ(playerPage(*page).startDate(), localTime(2024, 3, 1, 13, 5));
    EXPECT_EQ(playerPage(*page).endDate(), localTime(2024, 3, 9, 8));
    EXPECT_EQ(child<QLabel>(*page, "folderCaptionLabel")->text(), "player/*(Player ID)");
    EXPECT_EQ(child<QLabel>(*page, "searchStatusLabel")->text(), "");
}

TEST_F(PlayerPageTest, TheFolderCaptionNamesTheBackendsFolder) {
    // The backend has to be set before the dialog opens. The test above reads the caption without
    // choosing a backend and expects the player folder wording.
    processSettings().backend = Backend::BMZ;
    auto page = openPage();
    EXPECT_EQ(child<QLabel>(*page, "folderCaptionLabel")->text(), "profiles/*(Profile)");
}

TEST_F(PlayerPageTest, EachReferenceModeChecksItsRadioAndOthersNone) {
    struct Case {
        // An int, so that a case can hold 5, a mode for which there is no radio button.
        int mode;
        const char* checkedRadio;  // nullptr: none
    } cases[] = {
        {0, "midnightRadioButton"}, {1, "lastLaunchRadioButton"}, {2, "rangeRadioButton"}, {5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        settings().referenceMode = static_cast<ReferenceMode>(c.mode);
        auto page = openPage();
        for (const char* radio : {"midnightRadioButton", "lastLaunchRadioButton", "rangeRadioButton"}) {
            // The null check must stay first, because comparing a std::string with a null char
            // pointer is undefined.
            EXPECT_EQ(child<QRadioButton>(*page, radio)->isChecked(),
                      c.checkedRadio != nullptr && std::string(radio) == c.checkedRadio)
                << radio;
        }
        // With mode 5 the page must report nullopt instead of passing on the stored number or
        // falling back to some default.
        const std::optional<ReferenceMode> expected =
            c.checkedRadio ? std::optional(static_cast<ReferenceMode>(c.mode)) : std::nullopt;
        EXPECT_EQ(playerPage(*page).checkedReference(), expected);
    }
}

TEST_F(PlayerPageTest, AClickedRadioIsTheCheckedReference) {
    // Mode 5 leaves the three radios unchecked, so the first click alone decides the answer. The
    // second click then shows that checking one radio releases the other.
    settings().referenceMode = static_cast<ReferenceMode>(5);
    auto page = openPage();
    clickBox(child<QRadioButton>(*page, "rangeRadioButton"));
    EXPECT_EQ(playerPage(*page).checkedReference(), ReferenceMode::Range);
    clickBox(child<QRadioButton>(*page, "midnightRadioButton"));
    EXPECT_EQ(playerPage(*page).checkedReference(), ReferenceMode::Midnight);
    EXPECT_FALSE(child<QRadioButton>(*page, "rangeRadioButton")->isChecked());
}

TEST_F(PlayerPageTest, TheFoundListSortsIgnoringLetterCase) {
    auto page = openPage();
    // A plain character comparison would put "Insane" and "Overjoy" first, since capitals sort
    // before small letters. The expected order therefore fails unless case is ignored.
    findTables(*page,
               {{"satellite", "s.bmt"}, {"Insane", "i.bmt"}, {"Overjoy", "o.bmt"}, {"dystopia", "d.bmt"}});
    EXPECT_EQ(lines(*child<QListWidget>(*page, "foundTablesList")),
              QStringList({"dystopia", "Insane", "Overjoy", "satellite"}));
}

TEST_F(PlayerPageTest, AddingTakesTheFirstFoundTableOfTheNameAndNoNameTwice) {
    auto page = openPage();
    findTables(
        *page,
        {{"Insane", "first.bmt"}, {"Insane", "second.bmt"}, {"INSANE", "upper.bmt"}, {"Normal", "n.bmt"}});
    auto* found = child<QListWidget>(*page, "foundTablesList");
    auto* chosen = child<QListWidget>(*page, "chosenTablesList");
    auto* add = child<QPushButton>(*page, "addTableButton");

    QTest::mouseClick(add, Qt::LeftButton);  // nothing selected yet
    EXPECT_EQ(chosen->count(), 0);

    // Four clicks follow but only two add a line. The second click on "Insane" repeats a name, and
    // "INSANE" is refused too, so a name differing only in case counts as already chosen.
    selectLine(*found, "Insane");
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    selectLine(*found, "INSANE");
    QTest::mouseClick(add, Qt::LeftButton);
    selectLine(*found, "Normal");
    QTest::mouseClick(add, Qt::LeftButton);

    EXPECT_EQ(lines(*chosen), QStringList({"Insane", "Normal"}));
    // The path tells the two "Insane" tables apart: "first.bmt" stands first in the presenter's
    // list, and that one must be taken.
    EXPECT_EQ(page->presenter().chosenTables(),
              (std::vector<DifficultyTable>{{"Insane", "first.bmt"}, {"Normal", "n.bmt"}}));
}

TEST_F(PlayerPageTest, MovingSwapsTheLineAndTheTableAndStopsAtTheEnds) {
    struct Case {
        const char* name;
        const char* button;
        // Row to select before the click, or -1 for none; selectedAfter follows the same
        // convention.
        int selected;
        std::vector<std::string> order;
        int selectedAfter;
    } cases[] = {
        {"up from the middle", "moveTableUpButton", 1, {"B", "A", "C"}, 0},
        {"up from the first line", "moveTableUpButton", 0, {"A", "B", "C"}, 0},
        {"down from the middle", "moveTableDownButton", 1, {"A", "C", "B"}, 2},
        {"down from the last line", "moveTableDownButton", 2, {"A", "B", "C"}, 2},
        {"up without a selection", "moveTableUpButton", -1, {"A", "B", "C"}, -1},
        {"down without a selection", "moveTableDownButton", -1, {"A", "B", "C"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, pageWithChosen() would append A, B and C to the tables of the round
        // before.
        settings().tables.clear();
        auto page = pageWithChosen({"A", "B", "C"}, c.selected);
        QTest::mouseClick(child<QPushButton>(*page, c.button), Qt::LeftButton);
        const auto* chosen = child<QListWidget>(*page, "chosenTablesList");
        // A move has to swap two things, the presenter's tables and the widget's lines, so the two
        // orders are checked separately.
        EXPECT_EQ(selectedNames(*page), c.order);
        QStringList expectedLines;
        for (const std::string& name : c.order) expectedLines << QString::fromStdString(name);
        EXPECT_EQ(lines(*chosen), expectedLines);
        // The selection travels with the moved table: "B" going up from row 1 leaves row 0
        // selected, so another click would act on "B" again.
        EXPECT_EQ(selectedRow(*chosen), c.selectedAfter);
        // Names alone would not show a swap that left the paths behind. When "B" moves to the top,
        // the first path must be "B.bmt".
        EXPECT_EQ(page->presenter().chosenTables()[0].path, c.order[0] + ".bmt");
    }
}

TEST_F(PlayerPageTest, RemovingSelectsTheLineThatTookItsPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int selected;
        std::vector<std::string> after;
        // Removing row 0 of three leaves row 0 selected, now "B". Removing the last row, 2, has no
        // successor, so the selection falls back to row 1, and an emptied list gives -1.
        int selectedAfter;
    } cases[] = {
        {"the first of three", {"A", "B", "C"}, 0, {"B", "C"}, 0},
        {"the last of three", {"A", "B", "C"}, 2, {"A", "B"}, 1},
        {"the only line", {"A"}, 0, {}, -1},
        {"without a selection", {"A", "B"}, -1, {"A", "B"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().tables.clear();
        auto page = pageWithChosen(c.before, c.selected);
        QTest::mouseClick(child<QPushButton>(*page, "removeTableButton"), Qt::LeftButton);
        EXPECT_EQ(selectedNames(*page), c.after);
        const auto* chosen = child<QListWidget>(*page, "chosenTablesList");
        // The presenter's names were compared just above; the count shows that the widget lost its
        // line as well.
        EXPECT_EQ(chosen->count(), static_cast<int>(c.after.size()));
        EXPECT_EQ(selectedRow(*chosen), c.selectedAfter);
    }
}

TEST_F(PlayerPageTest, KeysInTheListsAddAndRemove) {
    struct Case {
        const char* name;
        const char* list;
        Qt::Key key;
        std::vector<std::string> chosenAfter;
    } cases[] = {
        {"Enter in the found list adds", "foundTablesList", Qt::Key_Return, {"A", "B"}},
        {"keypad Enter in the found list adds", "foundTablesList", Qt::Key_Enter, {"A", "B"}},
        {"Right in the found list adds", "foundTablesList", Qt::Key_Right, {"A", "B"}},
        {"Left in the found list does not", "foundTablesList", Qt::Key_Left, {"A"}},
        {"Delete in the chosen list removes", "chosenTablesList", Qt::Key_Delete, {}},
        {"Left in the chosen list removes", "chosenTablesList", Qt::Key_Left, {}},
        {"Enter in the chosen list does not", "chosenTablesList", Qt::Key_Return, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().tables.clear();
        // Both lists start with a selected line, "A" chosen and "B" found. One key press can then
        // add "B", remove "A" or do nothing, and chosenAfter tells these outcomes apart.
        auto page = pageWithChosen({"A"}, 0);
        findTables(*page, {{"B", "B.bmt"}});
        // The row can be selected only now, after findTables() has put the line there.
        child<QListWidget>(*page, "foundTablesList")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        auto* list = child<QListWidget>(*page, c.list);
        list->setFocus();
        QTest::keyClick(list, c.key);
        EXPECT_EQ(selectedNames(*page), c.chosenAfter);
    }
}

TEST_F(PlayerPageTest, BrowsingPicksTheFolderThenSearchesIt) {
    // The table folder written below sits beside "player", so the search has to climb two levels
    // from the picked folder, from player1 to beatoraja, to reach it.
    const std::filesystem::path player = folder.path() / "beatoraja" / "player" / "player1";
    std::filesystem::create_directories(player);
    // The table file is gzipped JSON. The list must show its "name" value, "Insane", and not the
    // file name "insane".
    writeFileBytes(folder.path() / "beatoraja" / "table" / "insane.bmt", gzipBytes(R"({"name": "Insane"})"));
    // Differs from the picked folder, so the text expected in the edit can come only from the
    // picker.
    settings().playerFolder = "/old/folder";
    platform.nextFolder = player;
    auto page = openPage();

    QTest::mouseClick(child<QPushButton>(*page, "browseButton"), Qt::LeftButton);

    EXPECT_EQ(platform.pickerTitles, std::vector<std::string>{"フォルダを選択してください"});
    EXPECT_EQ(playerPage(*page).folderEditText(), player.string());
    EXPECT_EQ(lines(*child<QListWidget>(*page, "foundTablesList")), QStringList({"Insane"}));
    EXPECT_EQ(child<QLabel>(*page, "searchStatusLabel")->text(), "難易度表の検索が完了しました");
    // No override cursor may remain: one left behind would cover the whole application after the
    // search.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// What a new user needs to find: which list is which, what folder to pick, where the picker starts.
TEST_F(PlayerPageTest, TheListsHaveCaptionsTheEditAHintAndThePickerStartsNearAPlayer) {
    auto page = openPage();
    EXPECT_EQ(child<QLabel>(*page, "foundTablesLabel")->text(), "見つかった難易度表");
    EXPECT_EQ(child<QLabel>(*page, "chosenTablesLabel")->text(), "表示する難易度表");
    EXPECT_TRUE(child<QLineEdit>(*page, "playerFolderEdit")->placeholderText().contains("player/player1"));

    // getenv() may return null, from which a std::string must not be built. With HOME unset, the
    // expected start is an empty path.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    auto* edit = child<QLineEdit>(*page, "playerFolderEdit");
    // An existing folder is used as the picker's start, while a missing one and an empty text both
    // lead to the home folder. The text counts as typed, without being stored first.
    for (const std::string& typed : {folder.path().string(), std::string("/no/such/folder"), std::string()}) {
        edit->setText(QString::fromStdString(typed));
        QTest::mouseClick(child<QPushButton>(*page, "browseButton"), Qt::LeftButton);
    }
    EXPECT_EQ(platform.pickerStarts, (std::vector<std::filesystem::path>{folder.path(), home, home}));
}

TEST_F(PlayerPageTest, ADoubleClickedFoundTableIsAdded) {
    auto page = openPage();
    findTables(*page, {{"Insane", "i.bmt"}, {"Satellite", "s.bmt"}});
    auto* found = child<QListWidget>(*page, "foundTablesList");
    const QList<QListWidgetItem*> items = found->findItems("Satellite", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const QRect line = found->visualItemRect(items.first());
    // A real double click begins with an ordinary click, so one is sent first. Both go to the
    // viewport, whose coordinates visualItemRect() uses, and together they must add the table just
    // once.
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(selectedNames(*page), std::vector<std::string>{"Satellite"});
    EXPECT_EQ(lines(*child<QListWidget>(*page, "chosenTablesList")), QStringList({"Satellite"}));
}

TEST_F(PlayerPageTest, ACancelledPickerSearchesTheStoredFolder) {
    settings().playerFolder = (folder.path() / "nowhere" / "player" / "p").string();
    auto page = openPage();
    // The text differs from the stored folder so that the log line below can show which of the two
    // was searched.
    child<QLineEdit>(*page, "playerFolderEdit")->setText("typed but not stored");

    QTest::mouseClick(child<QPushButton>(*page, "browseButton"), Qt::LeftButton);

    // No folder was handed to the picker, so it counts as cancelled. The stored folder stays, the
    // typed text is neither adopted nor overwritten, and the search still runs and reports its
    // result.
    EXPECT_EQ(page->presenter().playerFolder(), settings().playerFolder);
    EXPECT_EQ(playerPage(*page).folderEditText(), "typed but not stored");
    EXPECT_TRUE(log.contains("[INFO] player_path: " + settings().playerFolder + "\n"));
    EXPECT_EQ(child<QLabel>(*page, "searchStatusLabel")->text(), "無効なパスが入力されました");
}

TEST_F(PlayerPageTest, ReloadSearchesTheTrimmedFolderAsTyped) {
    processSettings().backend = Backend::BMZ;
    auto page = openPage();
    // The test creates nothing at this path, so the search stops at the library.db message. The
    // point is that the presenter receives the typed folder without the spaces around it.
    const std::string profile = (folder.path() / "data" / "profiles" / "default").string();
    QTest::keyClicks(child<QLineEdit>(*page, "playerFolderEdit"),
                     QString::fromStdString("  " + profile + " "));

    QTest::mouseClick(child<QPushButton>(*page, "reloadButton"), Qt::LeftButton);

    EXPECT_EQ(page->presenter().playerFolder(), profile);
    EXPECT_EQ(child<QLabel>(*page, "searchStatusLabel")->text(), "library.db が見つかりません");
}

TEST_F(PlayerPageTest, DatePickersShowTheSystemsShortDateInACalendarPopup) {
    // The time matters here: the picker shows a date only, so 21:30 has to be kept somewhere else
    // while the day changes.
    settings().startDate = localTime(2024, 2, 29, 21, 30);
    auto page = openPage();
    auto* picker = child<QDateEdit>(*page, "startDateEdit");
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_EQ(picker->displayFormat(), QLocale::system().dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(picker->minimumDate(), QDate(1970, 1, 1));

    picker->setDate(QDate(2024, 3, 2));
    // The picked day keeps the time of day the picker was given.
    EXPECT_EQ(playerPage(*page).startDate(), localTime(2024, 3, 2, 21, 30));
}

TEST_F(PlayerPageTest, SideReportButtonsWriteTheirPagesFromTheFolderAsTyped) {
    BeatorajaInstall install;
    // The 500 given here comes back in the calendar's tooltip for 1 March 2024, where &#10; is the
    // HTML code for a line break.
    runSql(install.scoreDb, playerSql(localTime(2024, 3, 1, 12), 500, 60));
    runSql(install.scoreDb, scoreSql(fakeHash(1), 4));
    // If a button used the stored folder instead of the typed one, the scores set up above would
    // be missing from the reports.
    settings().playerFolder = "/saved/but/not/shown";
    settings().openOutput = false;
    auto page = openPage();
    child<QLineEdit>(*page, "playerFolderEdit")
        ->setText(QString::fromStdString(install.playerFolder.string()));
    auto* status = child<QLabel>(*page, "sideReportStatusLabel");

    QTest::mouseClick(child<QPushButton>(*page, "calendarButton"), Qt::LeftButton);
    EXPECT_EQ(status->text(), "出力成功");
    EXPECT_NE(readFileBytes("calendar.html").find("title=\"2024-03-01&#10;ノーツ数: 500\""),
              std::string::npos);

    QTest::mouseClick(child<QPushButton>(*page, "rankingButton"), Qt::LeftButton);
    // Two buttons have been clicked but there is only one box: a successful calendar is reported
    // in the status label, a successful ranking in a message box.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "プレイ回数ランキングの生成に成功しました。\n" +
                                          (std::filesystem::current_path() / "playcount.html").string());
    // The test adds no song data for the hash of the score, so the ranking has no title to show
    // for it.
    EXPECT_NE(readFileBytes("playcount.html").find("<td>Unknown Song</td>"), std::string::npos);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PlayerPageTest, SideReportButtonsTellAFolderTheyCannotUse) {
    auto page = openPage();
    child<QLineEdit>(*page, "playerFolderEdit")
        ->setText(QString::fromStdString((folder.path() / "gone").string()));

    QTest::mouseClick(child<QPushButton>(*page, "calendarButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(*page, "sideReportStatusLabel")->text(), "出力失敗");
    QTest::mouseClick(child<QPushButton>(*page, "rankingButton"), Qt::LeftButton);

    // On failure the calendar button shows a box in addition to its label. Box 0 therefore belongs
    // to the calendar and box 1 to the ranking, each with its own wording.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text,
              "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。");
    EXPECT_EQ(platform.boxes[1].text, "プレイヤーフォルダへのパスが設定されていないか、無効です。");
    // A failed report must not leave a file. The names are relative, so this check needs a current
    // directory without reports from another test.
    EXPECT_FALSE(std::filesystem::exists("calendar.html"));
    EXPECT_FALSE(std::filesystem::exists("playcount.html"));
}
