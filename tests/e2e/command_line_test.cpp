/*
 * Runs the built programs as separate processes and judges them from outside, by what they print,
 * their exit status and what they leave on disk. Each run has a temporary working folder set up
 * before it, which the checks for an empty folder depend on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/lampwright_process.h"
#include "support/working_folder.h"

// Help and version answer on standard output and end at once: no log, no settings, no window
// system (a display that cannot be reached would make Qt give up), nothing in the folder.
TEST(CommandLine, HelpAndVersionAnswerWithoutTouchingTheWorkingFolder) {
    struct Case {
        const char* arguments;
        const char* beginning;
    } cases[] = {
        {"--help", "使い方: lampwright [オプション]\n"},
        {"-h", "使い方: lampwright [オプション]\n"},
        {"/H", "使い方: lampwright [オプション]\n"},
        {"-instant /help", "使い方: lampwright [オプション]\n"},
        {"--version", "lampwright "},
        {"-Version", "lampwright "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A new folder for each spelling, so a file left by one cannot fail the next.
        ScopedWorkingFolder folder;
        // WAYLAND_DISPLAY is removed as well, since Qt could otherwise reach a desktop through it
        // despite the bad DISPLAY.
        const RunResult run = runCommand("env -u WAYLAND_DISPLAY DISPLAY=:nowhere '" +
                                         std::string(LAMPWRIGHT_EXECUTABLE) + "' " + c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.output.starts_with(c.beginning)) << run.output;
        EXPECT_EQ(run.terminal, "");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST(CommandLine, HelpNamesTheOptionsTheWorkingFolderAndTheExitStatus) {
    ScopedWorkingFolder folder;
    const std::string help = runLampwright("--help").output;
    // EXPECT lets the loop go on, so one run reports all missing fragments.
    for (const char* fragment :
         {"-instant", "-beatoraja, -oraja", "-bmz", "settings.cfg", "common.cfg", "ravelmark.log",
          "latest.html", "終了ステータス", "  1  -instant の処理が失敗した"}) {
        EXPECT_TRUE(contains(help, fragment)) << fragment;
    }
}

TEST(CommandLine, DemoGeneratorAnswersHelpWithStatusZero) {
    ScopedWorkingFolder folder;
    // The single quotes keep a path with spaces one word for the shell.
    const RunResult run = runCommand(std::string("'") + LAMPWRIGHT_DEMO_DATA + "' --help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.starts_with("usage: lampwright-demo-data FOLDER")) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}
