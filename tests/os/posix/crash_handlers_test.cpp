/*
 * Checks that a crash is logged, told on the terminal and still ends the process by its signal.
 * Each crash happens in a child process, and the parent reads the log the child left.
 */
#include "app/crash_handlers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <iostream>

#include "base/log.h"
#include "support/working_folder.h"

TEST(CrashHandlersDeathTest, FatalSignalIsLoggedAndToldOnTheTerminal) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share the parent's folder
    ScopedWorkingFolder folder;
    EXPECT_EXIT(
        {
            LogSession log;
            installCrashHandlers();
            std::cout << "[INFO] before the crash\n";
            std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE),
        "\\[致命的なエラー\\] 予期せぬ致命的なエラーが発生しました \\(コード 0x00000008\\)");
    // The [INFO] line was written without a flush and must still stand directly before the [FATAL]
    // one. SIGFPE is 8, shown as 0x8 here and padded to eight digits on the terminal.
    EXPECT_NE(readFileBytes("ravelmark.log").find("[INFO] before the crash\n[FATAL] Unhandled exception. code=0x8\n"),
              std::string::npos);
}

TEST(CrashHandlersDeathTest, TerminateIsLoggedAndAborts) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share the parent's folder
    ScopedWorkingFolder folder;
    EXPECT_EXIT(
        {
            LogSession log;
            installCrashHandlers();
            std::terminate();
        },
        ::testing::KilledBySignal(SIGABRT), "\\[致命的なエラー\\] 予期せぬ致命的なエラーが発生しました。");
    EXPECT_NE(readFileBytes("ravelmark.log").find("[FATAL] std::terminate called.\n"), std::string::npos);
}
