#pragma once

#include <exception>
#include <string>

#include "base/expected.h"

// The caption of the dialog's own boxes, the application's title.
inline constexpr const char* kApplicationTitle = "Lampwright";

// An error box of the dialog (error icon, the application's title as caption).
void showDialogError(const std::string& text);
// An information box of the dialog.
void showDialogInformation(const std::string& text);

// A save that failed (a date the calendar cannot hold, or a folder whose existence could not be
// tested) in the log and an error box: a date's text is shown as an internal error, cut to 1024
// characters; any other failure's detail in full.
void reportSaveFailure(const Failure& failure);

// Each reports the failure in flight of one dialog operation in the log and an error box, with a
// text by its kind: a std::exception with its text in full, anything else as an unknown error.
// Texts are UTF-8.
void reportSaveFailure(const std::exception_ptr& failure);
void reportHtmlOutputFailure(const std::exception_ptr& failure);
void reportSnapshotFailure(const std::exception_ptr& failure);
