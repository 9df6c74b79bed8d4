#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

// "--help" or "--version": prints the usage or the version to standard output and returns
// true; the process then ends with status 0 before anything touches the working folder (no
// log, no settings). False for every other start.
bool printRequestedInformation(const std::vector<std::string>& arguments);

// The whole life of the process once the window system (if any) is set up: the log, the crash
// handlers, the command line, the common settings, then instant mode or the main dialog.
// `runDialog` runs the main dialog modally. Returns the exit code: 1 when instant mode failed,
// else 0 (warnings are no failure).
int runApplication(const std::vector<std::string>& arguments, const std::function<void()>& runDialog);

// Instant mode: one report for the saved settings with no window, then the snapshot and the
// collected warnings; with -calendar or -ranking the side pages instead, and no snapshot.
// Returns the exit code, 0 when the pages were written, 1 when the run failed (its error box has
// been shown). Without a display the absolute path of every written page goes to the process's
// own standard output, one per line, for whoever scheduled the run.
int runInstantMode(const CommandLine& commandLine);
