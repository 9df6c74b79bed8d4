/*
 * Drives the dialog's logic without a window. A fake view stands for the controls: a test sets its
 * fields as a user would, calls the presenter, and reads back what the presenter put there.
 * start() comes first, since it fills the controls from the live settings and remembers them as
 * saved; later questions about unsaved changes compare the controls with that text. Boxes are
 * answered from a prepared list and recorded, so their number, order and wording can be checked.
 * Files are written into the temporary working folder of the base fixture.
 */
#include "dialog/dialog_presenter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/backend_choice.h"
#include "base/warnings.h"
#include "dialog/dialog_fixture.h"
#include "dialog/fake_dialog_view.h"
#include "gzip/gzip_bytes.h"

namespace {

// The complete box of a refused save under beatoraja. The ranking report shows the first sentence
// alone, so its test spells that text out.
constexpr const char* kInvalidPlayerFolder =
    "プレイヤーフォルダへのパスが設定されていないか、無効です。\n有効なパスを指定してください。";
constexpr const char* kCloseQuestion = "設定に、保存されていない変更があります。\n終了する前に保存しますか？";

// A presenter over a fake view, not yet started, on a fresh process state.
class DialogPresenterTest : public DialogStateTest {
protected:
    // Must stay above the presenter, which is given a reference to it and keeps using it: members
    // are built in this order and destroyed in reverse.
    FakeDialogView view;
    DialogPresenter presenter{view};
};

// A beatoraja player whose report runs without warnings, saved as the loaded settings.
class PlayerPresenterTest : public DialogPresenterTest {
protected:
    PlayerPresenterTest() {
        // The base fixture and install are already built when this body runs, so the relative name
        // lands in the temporary working folder and the player folder exists.
        runSql("results.db", kResultsSchema);
        settings().playerFolder = install.playerFolder.string();
        // Keeps a run from opening its page; the HTML output test switches it on for the case
        // where opening fails.
        settings().openOutput = false;
    }

    BeatorajaInstall install;
};

std::vector<std::string> namesOf(const std::vector<DifficultyTable>& tables) {
    std::vector<std::string> names;
    for (const DifficultyTable& table : tables) names.push_back(table.name);
    return names;
}

}  // namespace

TEST_F(DialogPresenterTest, StartShowsTheLoadedSettingsAndTakesThemAsSaved) {
    processSettings().backend = Backend::BMZ;
    settings().playerFolder = "/no/such/profile";
    settings().referenceMode = ReferenceMode::LastLaunch;
    settings().openOutput = false;
    settings().autoClose = true;
    settings().report.lampFailed = true;
    settings().startDate = localTime(2024, 3, 1, 13, 5);
    settings().endDate = localTime(2024, 3, 9, 8);
    settings().outputName = "week_{s_d}";
    settings().tables = {{"Satellite", "s.bmt"}, {"Insane", "i.bmt"}};

    presenter.start();

    EXPECT_EQ(view.backendChoices, (std::vector<std::string>{"beatoraja", "BMZ"}));
    // An index into backendChoices, so 1 is BMZ.
    EXPECT_EQ(view.backend, 1);
    EXPECT_EQ(view.folderEdit, "/no/such/profile");
    EXPECT_EQ(presenter.playerFolder(), "/no/such/profile");
    EXPECT_EQ(view.folderCaption, "profiles/*(Profile)");
    EXPECT_EQ(view.reference, ReferenceMode::LastLaunch);
    EXPECT_FALSE(view.openOutput);
    EXPECT_TRUE(view.autoClose);
    EXPECT_EQ(view.options, settings().report);
    EXPECT_EQ(view.start, localTime(2024, 3, 1, 13, 5));
    EXPECT_EQ(view.end, localTime(2024, 3, 9, 8));
    EXPECT_EQ(view.outputName, "week_{s_d}");
    EXPECT_EQ(view.chosenLines, (std::vector<std::string>{"Satellite", "Insane"}));
    EXPECT_TRUE(view.foundLines.empty());
    // The remembered text is taken at the end of the start, so nothing counts as changed until a
    // control is touched.
    EXPECT_EQ(presenter.savedSettingsText(), presenter.settingsTextFromControls());
    // A folder that does not exist is not searched.
    EXPECT_TRUE(view.busyCalls.empty());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(DialogPresenterTest, StartSearchesTheSavedFolderWhenItExists) {
    const std::filesystem::path player = folder.path() / "beatoraja" / "player" / "player1";
    std::filesystem::create_directories(player);
    // The player folder is beatoraja/player/player1 and the table lies in beatoraja/table, so the
    // search has to climb two levels from the folder in the settings. The list shows the name from
    // the gzipped JSON, not the file name.
    writeFileBytes(folder.path() / "beatoraja" / "table" / "insane.bmt", gzipBytes(R"({"name": "Insane"})"));
    settings().playerFolder = player.string();

    presenter.start();

    EXPECT_EQ(view.foundLines, std::vector<std::string>{"Insane"});
    EXPECT_EQ(namesOf(presenter.foundTables()), std::vector<std::string>{"Insane"});
    EXPECT_EQ(view.searchStatus, "難易度表の検索が完了しました");
    // The busy state is switched on and off exactly once by the search.
    EXPECT_EQ(view.busyCalls, (std::vector<bool>{true, false}));
}

TEST_F(PlayerPresenterTest, WhatTheViewShowsIsSavedAndLoadedBackUnchanged) {
    // The file must exist, or the reload further down would drop the table and the chosen list
    // would come back empty.
    writeFileBytes("i.bmt", gzipBytes(R"({"name": "Insane"})"));
    settings().tables = {{"Insane", "i.bmt"}};
    presenter.start();
    const std::string atStart = presenter.settingsTextFromControls();

    view.reference = ReferenceMode::Range;
    view.start = localTime(2024, 3, 1);
    view.end = localTime(2024, 3, 9);
    view.options.lampMax = false;
    view.options.historyTimeline = false;
    view.autoClose = true;
    view.openOutput = true;
    view.outputName = "a/b:{s_d}";
    // Shows that the changes are noticed; without this the equality after the save would prove
    // nothing.
    EXPECT_NE(presenter.settingsTextFromControls(), atStart);
    ASSERT_TRUE(presenter.saveFromControls());

    // Built from the defaults and not from the live settings, so a control that the save ignored
    // shows up as a difference in the bytes.
    Settings expected = defaultSettings();
    expected.playerFolder = install.playerFolder.string();
    expected.tables = {{"Insane", "i.bmt"}};
    expected.referenceMode = ReferenceMode::Range;
    expected.startDate = localTime(2024, 3, 1);
    expected.endDate = localTime(2024, 3, 9);
    expected.report = view.options;
    expected.autoClose = true;
    expected.openOutput = true;
    // The slash and the colon become underscores, while the braces of the placeholder are kept.
    expected.outputName = "a_b_{s_d}";
    EXPECT_EQ(readFileBytes("settings.cfg"), serializeSettings(expected).value());
    // The cleaned name is shown, and the controls are now the saved ones.
    EXPECT_EQ(view.outputName, "a_b_{s_d}");
    // Holds because the cleaned name is put back into the view. With "a/b:{s_d}" still in the
    // control, the dialog would count as changed right after saving.
    EXPECT_EQ(presenter.savedSettingsText(), presenter.settingsTextFromControls());
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(platform.boxes[0].caption, "ファイル名の自動修正");

    // What was saved comes back into a new view as it was shown.
    resetProcessSettings();
    // The live settings were reset just before, so what the second presenter shows can come from
    // the file alone.
    ASSERT_TRUE(readSettingsIntoProcess());
    FakeDialogView reloaded;
    DialogPresenter again(reloaded);
    again.start();
    EXPECT_EQ(again.settingsTextFromControls(), presenter.savedSettingsText());
    EXPECT_EQ(reloaded.options, view.options);
    EXPECT_EQ(reloaded.chosenLines, std::vector<std::string>{"Insane"});
}

TEST_F(DialogPresenterTest, ASaveTheSettingsRefuseChangesNothingSaved) {
    presenter.start();
    view.folderEdit = "/no/such/player";
    EXPECT_FALSE(presenter.saveFromControls());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kInvalidPlayerFolder});
    EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
    // The refused folder is still an unsaved change, so closing would ask about it.
    EXPECT_NE(presenter.savedSettingsText(), presenter.settingsTextFromControls());
}

TEST_F(PlayerPresenterTest, ClosingAsksAboutUnsavedChangesOnly) {
    struct Case {
        const char* name;
        const char* folderEdit;  // nullptr: the player folder
        bool changed;
        // The buttons pressed, in order. An empty list leaves the question unanswered, which must
        // keep the window open like Cancel.
        std::vector<MessageResult> answers;
        bool mayClose;
        std::vector<std::string> boxes;
        bool saved;
    } cases[] = {
        {"nothing changed", nullptr, false, {}, true, {}, false},
        {"a blank folder edit never counts", "  ", true, {}, true, {}, false},
        {"yes saves, then closes", nullptr, true, {MessageResult::Yes}, true, {kCloseQuestion}, true},
        {"no closes without saving", nullptr, true, {MessageResult::No}, true, {kCloseQuestion}, false},
        {"cancel stays", nullptr, true, {MessageResult::Cancel}, false, {kCloseQuestion}, false},
        {"nobody to answer stays", nullptr, true, {}, false, {kCloseQuestion}, false},
        {"yes with a failing save stays",
         "/no/such/player",
         true,
         {MessageResult::Yes},
         false,
         {kCloseQuestion, kInvalidPlayerFolder},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file doubles as the sign that a save took place, so one left by the "yes" case would
        // make the later cases look saved.
        std::filesystem::remove("settings.cfg");
        platform.boxes.clear();
        FakeDialogView window;
        DialogPresenter dialog(window);
        dialog.start();
        // Blanks in this edit suppress the question even though an option was changed. A folder
        // that does not exist does not: the question is asked, and the save fails after the Yes.
        if (c.folderEdit != nullptr) window.folderEdit = c.folderEdit;
        // Flipped and not set to a fixed value, because the "yes" case may have left a changed
        // value in the live settings and a fixed one might then be no change at all.
        if (c.changed) window.options.lampMax = !window.options.lampMax;
        // Replaces the whole list, so an answer left over from an earlier case cannot be used
        // here.
        platform.answers.assign(c.answers.begin(), c.answers.end());

        EXPECT_EQ(dialog.mayClose(), c.mayClose);
        EXPECT_EQ(boxTexts(), c.boxes);
        if (!platform.boxes.empty()) {
            EXPECT_EQ(platform.boxes[0].caption, "終了");
            EXPECT_EQ(platform.boxes[0].buttons, MessageButtons::YesNoCancel);
            EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Question);
            // Cancel is the default, so pressing Enter by reflex neither closes nor saves.
            EXPECT_EQ(platform.boxes[0].defaultButton, MessageResult::Cancel);
        }
        EXPECT_EQ(std::filesystem::exists("settings.cfg"), c.saved);
    }
}

TEST_F(DialogPresenterTest, TheBackendSwitchAsksFirstAndLoadsTheOtherSettings) {
    struct Case {
        const char* name;
        MessageResult answer;
        bool switched;
        bool savedFirst;
    } cases[] = {
        {"cancel keeps everything", MessageResult::Cancel, false, false},
        {"no switches without saving", MessageResult::No, true, false},
        {"yes saves, then switches", MessageResult::Yes, true, true},
    };
    // Gives the settings a player folder that exists; without it the save after a Yes would be
    // refused and the switch could not go on.
    const BeatorajaInstall install;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProcessSettings();
        std::filesystem::remove("settings.cfg");
        // Its absence is how the cancelled case shows that the choice of backend was not stored,
        // so no earlier case may leave one.
        std::filesystem::remove("common.cfg");
        platform.boxes.clear();
        settings().playerFolder = install.playerFolder.string();
        settings().tables = {{"Insane", "i.bmt"}};
        FakeDialogView window;
        DialogPresenter dialog(window);
        dialog.start();
        // Set after start(), which fills the list by its own search. The presenter holds the
        // tables and the view just their names, so both have to be filled to match.
        dialog.foundTables() = {{"Satellite", "s.bmt"}};
        window.foundLines = {"Satellite"};
        window.searchStatus = "難易度表の検索が完了しました";
        window.sideReportStatus = "出力成功";
        // The unsaved change that makes the switch ask.
        window.outputName = "changed";
        platform.answers = {c.answer};

        // Stands for the user's choice: the control already shows BMZ when the presenter is
        // called, and after a Cancel the presenter has to set it back to 0.
        window.backend = 1;
        dialog.switchBackend();

        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text,
                  "現在(beatoraja)の設定に、保存されていない変更があります。\n本体を BMZ "
                  "に切り替える前に保存しますか？");
        EXPECT_EQ(platform.boxes[0].caption, "本体の切り替え");
        EXPECT_EQ(platform.boxes[0].defaultButton, MessageResult::Yes);
        // This is the file of beatoraja, so it can exist only if the save ran before the backend
        // changed.
        EXPECT_EQ(std::filesystem::exists("settings.cfg"), c.savedFirst);
        // The side reports' status line tells of no earlier operation once a switch is asked for.
        EXPECT_EQ(window.sideReportStatus, "");
        if (c.switched) {
            EXPECT_EQ(currentBackend(), Backend::BMZ);
            EXPECT_EQ(window.backend, 1);
            EXPECT_TRUE(log.contains("[INFO] Backend: BMZ\n"));
            // BMZ has no settings file in this folder, so its defaults appear: an empty folder and
            // its own output name. The single box counted above shows that the missing file is not
            // reported in a box.
            EXPECT_EQ(window.folderEdit, "");
            EXPECT_EQ(window.outputName, "latest_bmz");
            EXPECT_EQ(window.folderCaption, "profiles/*(Profile)");
            EXPECT_TRUE(window.foundLines.empty());
            EXPECT_TRUE(dialog.foundTables().empty());
            EXPECT_TRUE(window.chosenLines.empty());
            EXPECT_EQ(window.searchStatus, "");
            // The newly loaded settings are the saved ones now; otherwise closing right after a
            // switch would ask again.
            EXPECT_EQ(dialog.savedSettingsText(), dialog.settingsTextFromControls());
        } else {
            EXPECT_EQ(currentBackend(), Backend::beatoraja);
            EXPECT_EQ(window.backend, 0);
            EXPECT_EQ(window.outputName, "changed");
            EXPECT_EQ(window.foundLines, std::vector<std::string>{"Satellite"});
            EXPECT_EQ(window.chosenLines, std::vector<std::string>{"Insane"});
            EXPECT_FALSE(std::filesystem::exists("common.cfg"));
        }
    }
}

TEST_F(DialogPresenterTest, ChoosingTheBackendInUseDoesNothing) {
    presenter.start();
    view.sideReportStatus = "出力成功";
    presenter.switchBackend();
    // An untouched status line shows that the call returned before doing anything, since a real
    // switch clears it even when it is then cancelled.
    EXPECT_EQ(view.sideReportStatus, "出力成功");
    EXPECT_FALSE(std::filesystem::exists("common.cfg"));
}

TEST_F(DialogPresenterTest, TablesMoveBetweenTheFoundAndTheChosenList) {
    using Step = void (DialogPresenter::*)();
    struct Case {
        const char* name;
        Step step;
        const char* selectedFound;  // nullptr: none
        // -1 stands for no selected line.
        int selectedChosen;
        std::vector<std::string> chosenAfter;
        int selectedAfter;
    } cases[] = {
        {"→ adds the found table", &DialogPresenter::addSelectedTable, "D", 1, {"A", "B", "C", "D"}, 1},
        {"→ takes no name twice, whatever its letter case",
         &DialogPresenter::addSelectedTable,
         "b",
         1,
         {"A", "B", "C"},
         1},
        {"→ without a selection", &DialogPresenter::addSelectedTable, nullptr, 1, {"A", "B", "C"}, 1},
        {"← removes and selects the line that took its place",
         &DialogPresenter::removeChosenTable,
         nullptr,
         0,
         {"B", "C"},
         0},
        {"← on the last line selects the one above",
         &DialogPresenter::removeChosenTable,
         nullptr,
         2,
         {"A", "B"},
         1},
        {"← without a selection", &DialogPresenter::removeChosenTable, nullptr, -1, {"A", "B", "C"}, -1},
        {"↑ from the middle", &DialogPresenter::moveChosenTableUp, nullptr, 1, {"B", "A", "C"}, 0},
        {"↑ from the first line", &DialogPresenter::moveChosenTableUp, nullptr, 0, {"A", "B", "C"}, 0},
        {"↓ from the middle", &DialogPresenter::moveChosenTableDown, nullptr, 1, {"A", "C", "B"}, 2},
        {"↓ from the last line", &DialogPresenter::moveChosenTableDown, nullptr, 2, {"A", "B", "C"}, 2},
        {"↓ without a selection", &DialogPresenter::moveChosenTableDown, nullptr, -1, {"A", "B", "C"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because start() takes the chosen list from the live settings.
        settings().tables = {{"A", "A.bmt"}, {"B", "B.bmt"}, {"C", "C.bmt"}};
        FakeDialogView window;
        DialogPresenter dialog(window);
        dialog.start();
        // The "b" differs from the chosen B in letter case alone, and D appears twice with
        // different files, so the cases can show which entry is taken.
        dialog.foundTables() = {{"b", "lower-b.bmt"}, {"D", "first-d.bmt"}, {"D", "second-d.bmt"}};
        if (c.selectedFound != nullptr) window.selectedFound = c.selectedFound;
        window.chosenSelected = c.selectedChosen;

        (dialog.*c.step)();

        // The same order is expected in the presenter's tables and in the lines of the view; a
        // step that changed one of them alone would make later line numbers point at the wrong
        // table.
        EXPECT_EQ(namesOf(dialog.chosenTables()), c.chosenAfter);
        EXPECT_EQ(window.chosenLines, c.chosenAfter);
        EXPECT_EQ(window.chosenSelected, c.selectedAfter);
        // Each table keeps its file: the first found table of the name is the one added.
        for (const DifficultyTable& table : dialog.chosenTables()) {
            // A "b" accepted by mistake would bring lower-b.bmt, and the second D would bring
            // second-d.bmt; neither matches the expected path.
            EXPECT_EQ(table.path, table.name == "D" ? "first-d.bmt" : table.name + ".bmt");
        }
    }
}

TEST_F(PlayerPresenterTest, HtmlOutputSavesRunsThenShowsOneOutcome) {
    struct Case {
        const char* name;
        bool autoClose;
        bool removeScoreDb;
        bool openFails;
        std::vector<std::string> boxes;  // "<page>" stands for the page's absolute path
        int closeRequests;
    } cases[] = {
        {"a clean run says where the page went",
         false,
         false,
         false,
         {"HTMLの生成に成功しました。\n<page>"},
         0},
        {"a clean run with auto-close closes without a box", true, false, false, {}, 1},
        {"warnings keep the window whatever auto-close says",
         true,
         false,
         true,
         {"HTMLの生成は完了しましたが、以下の警告があります。\n\n"
          "・生成したHTMLをブラウザで開けませんでした: latest.html\n\n"},
         0},
        // Last: it takes the player's score.db away.
        {"a failing run shows its error and keeps the window",
         true,
         true,
         false,
         {"処理中に以下のエラーが発生しました。\n【エラー詳細】\n"
          "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n<score.db>"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeScoreDb) std::filesystem::remove(install.scoreDb);
        // A page from an earlier case would hide that this run wrote none.
        std::filesystem::remove("latest.html");
        platform.boxes.clear();
        platform.openResult = {!c.openFails, c.openFails ? 2 : 0};
        settings().autoClose = c.autoClose;
        // The page is opened just in the case where opening has to fail, so the other cases cannot
        // get a warning from it.
        settings().openOutput = c.openFails;
        FakeDialogView window;
        DialogPresenter dialog(window);
        dialog.start();
        window.busyCalls.clear();  // the saved folder's search
        window.sideReportStatus = "出力成功";
        // If the run did not drop this first, the clean cases would show a warnings box and
        // auto-close would not close.
        addWarning("a warning of an earlier operation");

        dialog.outputHtml();

        std::vector<std::string> expected;
        // Taken by value, because the marks are replaced in the text while the case itself is
        // const.
        for (std::string box : c.boxes) {
            for (const auto& [mark, path] : {std::pair<std::string, std::filesystem::path>{
                                                 "<page>", std::filesystem::current_path() / "latest.html"},
                                             {"<score.db>", install.scoreDb}}) {
                if (const auto at = box.find(mark); at != std::string::npos)
                    box.replace(at, mark.size(), path.string());
            }
            expected.push_back(box);
        }
        EXPECT_EQ(boxTexts(), expected);
        // A close is requested just for auto-close with neither a warning nor an error, since
        // otherwise the message would go away with the window.
        EXPECT_EQ(window.closeRequests, c.closeRequests);
        EXPECT_EQ(window.sideReportStatus, "");
        // The save comes before the run, so the settings are kept even when the run fails.
        EXPECT_TRUE(std::filesystem::exists("settings.cfg"));
        EXPECT_EQ(std::filesystem::exists("latest.html"), !c.removeScoreDb);
        // The window is busy while the run goes, and no longer when a box shows.
        EXPECT_EQ(window.busyCalls, (std::vector<bool>{true, false}));
    }
}

TEST_F(PlayerPresenterTest, HtmlOutputAfterARefusedSaveRunsNothing) {
    settings().autoClose = true;
    presenter.start();
    view.busyCalls.clear();  // the saved folder's search
    view.folderEdit.clear();
    presenter.outputHtml();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kInvalidPlayerFolder});
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
    EXPECT_EQ(view.closeRequests, 0);
    // The save is refused before the run begins, so the busy state is never entered, and
    // auto-close has no effect because there is no successful outcome.
    EXPECT_TRUE(view.busyCalls.empty());
}

TEST_F(PlayerPresenterTest, HtmlOutputShowsTheCleanedNameBeforeItsOutcome) {
    presenter.start();
    view.outputName = "a/b";
    presenter.outputHtml();
    ASSERT_EQ(platform.boxes.size(), 2u);
    // The save cleans the name first, and the run then uses the cleaned one: "a/b" gives the page
    // a_b.html, which the second box names.
    EXPECT_EQ(platform.boxes[0].caption, "ファイル名の自動修正");
    EXPECT_EQ(platform.boxes[1].text,
              "HTMLの生成に成功しました。\n" + (std::filesystem::current_path() / "a_b.html").string());
    EXPECT_EQ(view.outputName, "a_b");
}

TEST_F(PlayerPresenterTest, TheSaveButtonTakesTheSnapshotAndShowsOnlyItsOwnWarnings) {
    presenter.start();
    view.busyCalls.clear();  // the saved folder's search
    view.sideReportStatus = "出力成功";
    addWarning("a warning of an earlier operation");

    presenter.saveSettingsAndSnapshot();
    EXPECT_TRUE(std::filesystem::exists("settings.cfg"));
    // Relative to the working folder, so this is the snapshot and not the player's own score.db.
    EXPECT_TRUE(std::filesystem::exists("score.db"));
    EXPECT_FALSE(std::filesystem::exists("latest.html"));
    // The warning added above belongs to an earlier operation and must not appear here, while the
    // failing snapshot below has to show its own.
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(view.sideReportStatus, "");
    EXPECT_EQ(view.busyCalls, (std::vector<bool>{true, false}));

    std::filesystem::remove("score.db");
    // A folder of the same name cannot be opened as a file, which makes the write fail without
    // changing any permissions.
    std::filesystem::create_directories("score.db");  // the snapshot cannot be written
    presenter.saveSettingsAndSnapshot();
    ASSERT_EQ(platform.boxes.size(), 1u);
    // The check covers the heading and the first bullet; the full text is printed if it fails.
    EXPECT_EQ(platform.boxes[0].text.rfind("以下の警告があります。\n\n・", 0), 0u) << platform.boxes[0].text;
    EXPECT_EQ(view.closeRequests, 0);
}

TEST_F(DialogPresenterTest, SideReportsUseTheFolderAsTypedAndTellTheirOutcome) {
    presenter.start();
    // Typed but not saved: the reports must take the folder from the control, since the saved
    // settings do not name this one.
    view.folderEdit = (folder.path() / "gone").string();

    presenter.outputCalendar();
    EXPECT_EQ(view.sideReportStatus, "出力失敗");
    // Puts an old success message back, so the empty line checked below must come from the ranking
    // report clearing it.
    view.sideReportStatus = "出力成功";
    presenter.outputRanking();

    // The same missing folder gives two different messages: the calendar reports score.db and sets
    // a failure status, while the ranking reports the folder and leaves the status line empty.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "score.db が見つかりません。プレイヤーフォルダの設定を確認してください。",
                              "プレイヤーフォルダへのパスが設定されていないか、無効です。"}));
    // Each starts with an empty status line and keeps the window busy while it runs.
    EXPECT_EQ(view.sideReportStatus, "");
    // Two pairs, one for each report. The list needs no clearing after start(), because the
    // default settings name no folder to search.
    EXPECT_EQ(view.busyCalls, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(std::filesystem::exists("calendar.html"));
    EXPECT_FALSE(std::filesystem::exists("playcount.html"));
}
