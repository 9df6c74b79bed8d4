#pragma once

// Last-resort handlers: std::terminate and the fatal faults (an invalid memory access, an
// arithmetic fault, an illegal instruction, an abort) log a "[FATAL]" line, tell the user and end
// the process.
void installCrashHandlers();
