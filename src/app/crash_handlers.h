#pragma once

// Last-resort handlers: std::terminate and the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) log a "[FATAL]" line, tell the user and end the process.
void installCrashHandlers();
