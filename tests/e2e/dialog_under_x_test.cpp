#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/working_folder.h"

namespace {

bool contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

int occurrences(const std::string& text, const std::string& fragment) {
    int count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
    return count;
}

// Width and height from a PNG file's header chunk; 0 when it is no PNG.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    const std::string bytes = readFileBytes(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto number = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return {number(16), number(20)};
}

// Runs the real program on a virtual X server with screen `screenSize` ("1366x800") at Qt scale
// `scale`, driven from inside by a Qt plugin that clicks as a user would: it opens the dialog on a
// demo installation, shows both tabs (screenshots named with `suffix` land in the build folder for
// people to look at), "html出力" writes the page and "クリア状況出力" the clear status. Returns what
// the driver noted.
std::string driveDialogUnderX(const std::string& screenSize, const std::string& scale, const std::string& suffix) {
    const std::string generate = std::string("'") + LAMPWRIGHT_DEMO_DATA + "' . > /dev/null";
    EXPECT_EQ(std::system(generate.c_str()), 0);
    const std::filesystem::path screenshots = LAMPWRIGHT_SCREENSHOT_DIR;
    std::filesystem::create_directories(screenshots);
    for (const char* name : {"dialog_tab1_basic", "dialog_tab2_options"}) {
        std::filesystem::remove(screenshots / (name + suffix + ".png"));
    }
    std::filesystem::remove("dialog_driver.txt");
    const std::string command = std::string("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM") +
                                " QT_SCALE_FACTOR=" + scale + " QT_PLUGIN_PATH='" + LAMPWRIGHT_QT_PLUGINS + "'" +
                                " QT_QPA_GENERIC_PLUGINS=lampwrightdialogdriver" +
                                " LAMPWRIGHT_DRIVER_OUTPUT='" + screenshots.string() + "'" +
                                " LAMPWRIGHT_DRIVER_SUFFIX='" + suffix + "'" +
                                " timeout 120 xvfb-run -a -s '-screen 0 " + screenSize + "x24' '" +
                                LAMPWRIGHT_EXECUTABLE + "' > stdout.txt 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    const std::string driver = readFileBytes("dialog_driver.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << driver << readFileBytes("stderr.txt");
    for (const char* name : {"dialog_tab1_basic", "dialog_tab2_options"}) {
        const auto [width, height] = pngSize(screenshots / (name + suffix + ".png"));
        EXPECT_GT(width, 300) << name << suffix;
        EXPECT_GT(height, 200) << name << suffix;
    }
    return driver;
}

}  // namespace

TEST(DialogUnderX, HtmlOutputWritesThePageOfADemoInstallation) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ScopedWorkingFolder folder;
    const std::string driver = driveDialogUnderX("1280x1024", "1", "");
    EXPECT_TRUE(contains(driver, "dialog shown: Lampwright ")) << driver;
    EXPECT_TRUE(contains(driver, "search: 難易度表の検索が完了しました\n")) << driver;
    EXPECT_TRUE(contains(driver, "tab 1: 詳細設定\n")) << driver;
    EXPECT_TRUE(contains(driver, "tab 0: 基本設定\n")) << driver;
    EXPECT_TRUE(contains(driver, "box Lampwright: HTMLの生成に成功しました。\n" +
                                     (std::filesystem::current_path() / "latest.html").string() + "\n"))
        << driver;
    EXPECT_TRUE(contains(driver, "click クリア状況出力\nbox Lampwright: クリア状況の生成に成功しました。\n")) << driver;
    EXPECT_TRUE(contains(driver, "close the dialog\n")) << driver;
    EXPECT_EQ(occurrences(driver, "every button on the screen\n"), 2) << driver;
    EXPECT_TRUE(contains(readFileBytes("latest.html"), "の記録</h1>"));
    EXPECT_TRUE(contains(readFileBytes("clear.html"), "<h1>クリア状況</h1>"));
    EXPECT_TRUE(contains(readFileBytes("ravelmark.log"), "[INFO] Process completed successfully\n"));
}

// A laptop screen at a high scale: the window fits and its pages scroll where they must.
TEST(DialogUnderX, TheWindowFitsSmallScreensAtHighScales) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* screen;
        const char* scale;
        const char* suffix;
    } cases[] = {{"1366x768", "2", "_2x"}, {"1366x768", "1.5", "_1.5x"}, {"1280x800", "2", "_2x_800"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        ScopedWorkingFolder folder;
        const std::string driver = driveDialogUnderX(c.screen, c.scale, c.suffix);
        // Checked on each tab as it is shot.
        EXPECT_EQ(occurrences(driver, "every button on the screen\n"), 2) << driver;
        EXPECT_TRUE(contains(driver, "box Lampwright: HTMLの生成に成功しました。\n")) << driver;
    }
}
