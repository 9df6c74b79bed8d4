#pragma once

#include <optional>

// The main dialog lives in a module of its own that the executable loads only when a run may
// show a window, so that a run without one starts without the window toolkit's libraries. A build
// without a dialog module (BUILD_UI off; Windows, until it has a dialog of its own) links the
// version that never loads one.

// Runs the whole program inside the dialog module when this run may show a window, and returns
// its exit code; nullopt when the run goes on without the module. `argc` and `argv` are main()'s.
std::optional<int> runInDialogModule(int argc, char** argv);
