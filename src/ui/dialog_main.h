#pragma once

// The entry of the dialog module (lampwright-dialog.so): the whole run of the program with Qt,
// for the command line `argc`/`argv` the executable was given; returns the exit status. The
// executable loads the module only when a run may need a window, so that a run without a
// display loads none of Qt's libraries.
extern "C" int lampwrightDialogMain(int argc, char** argv);
