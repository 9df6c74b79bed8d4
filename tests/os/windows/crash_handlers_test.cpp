#include "app/crash_handlers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

#include <windows.h>

#include "base/log.h"
#include "support/working_folder.h"

namespace {

constexpr const wchar_t* kFolderVariable = L"LAMPWRIGHT_CRASH_TEST_FOLDER";

// The working folder of a test whose child process crashes. A death test's child runs the test
// again from its start: it finds the parent's folder in its environment and writes its log there.
class SharedWorkingFolder {
public:
    SharedWorkingFolder() {
        if (const wchar_t* parents = _wgetenv(kFolderVariable)) {
            std::filesystem::current_path(parents);
            return;
        }
        m_own.emplace();
        _wputenv_s(kFolderVariable, m_own->path().c_str());
    }
    ~SharedWorkingFolder() { _wputenv_s(kFolderVariable, L""); }
    SharedWorkingFolder(const SharedWorkingFolder&) = delete;
    SharedWorkingFolder& operator=(const SharedWorkingFolder&) = delete;

private:
    std::optional<ScopedWorkingFolder> m_own;
};

}  // namespace

// A fault no handler of the program took: the handler logs it and tells it with the exception's
// code, and the process ends with that code, as without the handler.
TEST(CrashHandlersDeathTest, AnUnhandledExceptionIsLoggedAndToldWithItsCode) {
    SharedWorkingFolder folder;
    EXPECT_EXIT(
        {
            LogSession log;
            installCrashHandlers();
            std::cout << "[INFO] before the crash\n";
            RaiseException(EXCEPTION_INT_DIVIDE_BY_ZERO, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        },
        ::testing::ExitedWithCode(static_cast<int>(EXCEPTION_INT_DIVIDE_BY_ZERO)),
        "\\[致命的なエラー\\] 予期せぬ致命的なエラーが発生しました \\(コード 0xC0000094\\)");
    EXPECT_NE(readFileBytes("ravelmark.log")
                  .find("[INFO] before the crash\n[FATAL] Unhandled exception. code=0xc0000094\n"),
              std::string::npos);
}

// abort() is no exception of Windows: the handler gets the status Windows reports for it, and
// the C runtime ends the process with status 3.
TEST(CrashHandlersDeathTest, AnAbortIsLoggedAndToldAsAFatalApplicationExit) {
    SharedWorkingFolder folder;
    EXPECT_EXIT(
        {
            LogSession log;
            installCrashHandlers();
            std::abort();
        },
        ::testing::ExitedWithCode(3), "\\(コード 0x40000015\\)");
    EXPECT_NE(readFileBytes("ravelmark.log").find("[FATAL] Unhandled exception. code=0x40000015\n"),
              std::string::npos);
}

TEST(CrashHandlersDeathTest, TerminateIsLoggedAndAborts) {
    SharedWorkingFolder folder;
    EXPECT_EXIT(
        {
            LogSession log;
            installCrashHandlers();
            std::terminate();
        },
        ::testing::ExitedWithCode(3), "\\[致命的なエラー\\] 予期せぬ致命的なエラーが発生しました。");
    EXPECT_NE(readFileBytes("ravelmark.log").find("[FATAL] std::terminate called.\n"), std::string::npos);
}
