#include "os/crash_signals.h"

#include <csignal>
#include <cstdlib>

#include <windows.h>

namespace os {

namespace {

FatalSignalHandler g_handler = nullptr;

// What Windows reports for a program that ended itself with abort().
constexpr unsigned kAbortCode = 0x40000015;  // STATUS_FATAL_APP_EXIT

// A fault no handler of the program took: the handler gets the exception's code, and Windows then
// ends the process with it, as without a filter.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    g_handler(static_cast<unsigned>(exception->ExceptionRecord->ExceptionCode));
    return EXCEPTION_CONTINUE_SEARCH;
}

// abort() raises SIGABRT, which is no exception of Windows.
void onAbort(int) {
    g_handler(kAbortCode);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

void onFatalSignals(FatalSignalHandler handler) {
    g_handler = handler;
    SetUnhandledExceptionFilter(onUnhandledException);
    std::signal(SIGABRT, onAbort);
}

void abortWithoutHandler() {
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace os
