#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "support/working_folder.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string terminal;  // what the user sees on standard error
    std::string log;
};

// Runs the built program in the current (temporary) folder as a process without a display.
RunResult runLampwright(const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(LAMPWRIGHT_EXECUTABLE) + "' " + arguments +
                                " > stdout.txt 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.terminal = readFileBytes("stderr.txt");
    result.log = readFileBytes("ravelmark.log");
    return result;
}

// Every regular file under `root` with its bytes, to prove a run changed none of them.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[entry.path().string()] = readFileBytes(entry.path());
    }
    return files;
}

bool contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

// The demo generator's installation in the current folder, with `options`.
void generateDemo(const std::string& options = "") {
    const std::string generate = std::string("'") + LAMPWRIGHT_DEMO_DATA + "' . " + options + " > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
}

bool hasAllThreeViews(const std::string& page) {
    return contains(page, "<div id=\"diffView\"") && contains(page, "<div id=\"timelineView\"") &&
           contains(page, "<div id=\"historyTimelineView\"");
}

}  // namespace

TEST(InstantMode, WithoutSettingsTellsWhichBackendsFileIsMissing) {
    struct Case {
        const char* arguments;
        const char* backend;
    } cases[] = {{"-instant", "beatoraja"}, {"/INSTANT -bmz", "BMZ"}, {"-bmz -instant -oraja", "beatoraja"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ScopedWorkingFolder folder;
        const RunResult run = runLampwright(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.terminal, std::string("[エラー] ") + c.backend +
                                    " の設定ファイル(settings.cfg)を読み込めませんでした。\n"
                                    "先にexeを起動して設定を保存してください。\n");
        EXPECT_TRUE(contains(run.log, "[INFO] '-instant' option specified.\n"));
        EXPECT_TRUE(contains(run.log, "[ERROR] Failed to open cfg file.\n"));
        EXPECT_FALSE(std::filesystem::exists("latest.html"));
    }
}

TEST(InstantMode, ReportsARunFailureInAnErrorBoxAndExitsZero) {
    ScopedWorkingFolder folder;
    // A player folder that exists but holds no databases.
    std::filesystem::create_directories("player");
    writeFileBytes("settings.cfg", (folder.path() / "player").string() +
                                       "\r\n0\r\n1 1 1 1 1 1 1 1 0 0 1 1 0 1 1\r\n2024-01-01\r\n2024-01-01\r\n"
                                       "0 1 0 0 1 0 0 1 0\r\nreport_{s_y}\r\n1\r\n");
    const RunResult run = runLampwright("-instant");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(contains(run.log, "[INFO] Output file name: report_1970.html\n")) << run.log;
    EXPECT_TRUE(contains(run.terminal, "[エラー] 処理中にエラーが発生しました。\n\nscore.db が見つかりません。"))
        << run.terminal;
    EXPECT_TRUE(contains(run.log, "[FATAL ERROR] An exception occurred in instant mode: score.db が見つかりません。"));
}

TEST(InstantMode, WritesTheReportOfAPlayersInstallationAndTouchesNoneOfItsFiles) {
    ScopedWorkingFolder folder;
    generateDemo();
    const auto beatorajaBefore = filesUnder("beatoraja");
    const auto bmzBefore = filesUnder("bmz-data");

    for (const char* arguments : {"-instant", "-instant -bmz"}) {
        SCOPED_TRACE(arguments);
        const RunResult run = runLampwright(arguments);
        EXPECT_EQ(run.exitCode, 0);
        // No window and no box at all for a run without warnings.
        EXPECT_EQ(run.terminal, "") << run.log;
    }
    const std::string page = readFileBytes("latest.html");
    EXPECT_TRUE(contains(page, "の記録</h1>"));
    EXPECT_TRUE(hasAllThreeViews(page));
    EXPECT_TRUE(contains(readFileBytes("latest_bmz.html"), "の記録</h1>"));
    EXPECT_TRUE(std::filesystem::exists("score.db"));
    EXPECT_TRUE(std::filesystem::exists("bmz/snapshot.db"));
    EXPECT_EQ(filesUnder("beatoraja"), beatorajaBefore);
    EXPECT_EQ(filesUnder("bmz-data"), bmzBefore);
}

TEST(InstantMode, ReadsBeatorajasOwnPlayLogAndItsConfiguredPaths) {
    struct Case {
        const char* options;
        const char* historyLine;  // "" when results.db is read
        const char* songData;
    } cases[] = {
        {"", "[INFO] results.db not found; reading the play history from scoredatalog.db\n",
         "beatoraja/songdata.db"},
        {"--moved-data --results-db", "", "bms-library/songdata.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ScopedWorkingFolder folder;
        generateDemo(c.options);
        const auto before = filesUnder(".");

        const RunResult run = runLampwright("-instant -beatoraja");

        EXPECT_EQ(run.terminal, "") << run.log;
        EXPECT_TRUE(hasAllThreeViews(readFileBytes("latest.html")));
        EXPECT_TRUE(
            contains(run.log, "[INFO] songdata_path: " + (folder.path() / c.songData).string() + "\n"))
            << run.log;
        EXPECT_EQ(contains(run.log, "scoredatalog.db"), *c.historyLine != '\0') << run.log;
        EXPECT_TRUE(contains(run.log, c.historyLine)) << run.log;
        auto after = filesUnder(".");
        for (const char* written :
             {"./latest.html", "./ravelmark.log", "./score.db", "./stdout.txt", "./stderr.txt"})
            after.erase(written);
        EXPECT_EQ(after, before);
    }
}
