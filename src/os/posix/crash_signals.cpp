#include "os/crash_signals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace os {

namespace {

FatalSignalHandler g_handler = nullptr;

void onSignal(int signalNumber) {
    g_handler(static_cast<unsigned>(signalNumber));
    // The default action ends the process with the signal, as its parent expects.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

void onFatalSignals(FatalSignalHandler handler) {
    g_handler = handler;
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signalNumber, onSignal);
}

void abortWithoutHandler() {
    // abort() raises SIGABRT, which would reach the handler.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace os
