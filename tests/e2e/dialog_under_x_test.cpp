#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/working_folder.h"

namespace {

bool contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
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

}  // namespace

// The real program on a virtual X server, driven from inside by a Qt plugin that clicks as a
// user would: it opens the dialog on a demo installation, shows both tabs (screenshots land in
// the build folder for people to look at), "html出力" writes the page and "クリア状況出力" the clear
// status.
TEST(DialogUnderX, HtmlOutputWritesThePageOfADemoInstallation) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ScopedWorkingFolder folder;
    const std::string generate = std::string("'") + LAMPWRIGHT_DEMO_DATA + "' . > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
    const std::filesystem::path screenshots = LAMPWRIGHT_SCREENSHOT_DIR;
    std::filesystem::create_directories(screenshots);
    for (const char* name : {"dialog_tab1_basic.png", "dialog_tab2_options.png"}) {
        std::filesystem::remove(screenshots / name);
    }

    const std::string command = std::string("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM") +
                                " QT_PLUGIN_PATH='" + LAMPWRIGHT_QT_PLUGINS + "'" +
                                " QT_QPA_GENERIC_PLUGINS=lampwrightdialogdriver" +
                                " LAMPWRIGHT_DRIVER_OUTPUT='" + screenshots.string() + "'" +
                                " timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
                                LAMPWRIGHT_EXECUTABLE + "' > stdout.txt 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    const std::string driver = readFileBytes("dialog_driver.txt");
    ASSERT_TRUE(WIFEXITED(status)) << driver;
    EXPECT_EQ(WEXITSTATUS(status), 0) << driver << readFileBytes("stderr.txt");

    EXPECT_TRUE(contains(driver, "dialog shown: Lampwright ")) << driver;
    EXPECT_TRUE(contains(driver, "search: 難易度表の検索が完了しました\n")) << driver;
    EXPECT_TRUE(contains(driver, "tab 1: 詳細設定\n")) << driver;
    EXPECT_TRUE(contains(driver, "tab 0: 基本設定\n")) << driver;
    EXPECT_TRUE(contains(driver, "box Lampwright: HTMLの生成に成功しました。\n")) << driver;
    EXPECT_TRUE(contains(driver, "click クリア状況出力\nbox Lampwright: クリア状況の生成に成功しました。\n")) << driver;
    EXPECT_TRUE(contains(driver, "close the dialog\n")) << driver;
    EXPECT_TRUE(contains(readFileBytes("latest.html"), "の記録</h1>"));
    EXPECT_TRUE(contains(readFileBytes("clear.html"), "<h1>クリア状況</h1>"));
    EXPECT_TRUE(contains(readFileBytes("ravelmark.log"), "[INFO] Process completed successfully\n"));
    for (const char* name : {"dialog_tab1_basic.png", "dialog_tab2_options.png"}) {
        const auto [width, height] = pngSize(screenshots / name);
        EXPECT_GT(width, 300) << name;
        EXPECT_GT(height, 200) << name;
    }
}
