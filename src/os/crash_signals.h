#pragma once

namespace os {

// Runs inside a crashed process with the system's code of what happened (on POSIX systems the
// signal's number). It may only make calls that allocate nothing and take no lock.
using FatalSignalHandler = void (*)(unsigned code);

// Makes `handler` run when the process meets a fatal fault (an invalid memory access, an
// arithmetic fault, an illegal instruction) or aborts; when it returns, the process ends as the
// fault alone would have ended it.
void onFatalSignals(FatalSignalHandler handler);

// Ends the process as abort() does, without running the handler given to onFatalSignals.
[[noreturn]] void abortWithoutHandler();

}  // namespace os
