#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

// The whole life of the process once the window system (if any) is set up: the log, the crash
// handlers, the command line, the common settings, then instant mode or the main dialog.
// `runDialog` runs the main dialog modally. Returns the exit code, 0 on every road.
int runApplication(const std::vector<std::string>& arguments, const std::function<void()>& runDialog);

// Instant mode: one report for the saved settings with no window, then the snapshot and the
// collected warnings; with -calendar or -ranking the side pages instead, and no snapshot.
void runInstantMode(const CommandLine& commandLine);
