#pragma once

#include <exception>
#include <string>

// The caption of the dialog's own boxes, the application's title.
inline constexpr const char* kApplicationTitle = "Lampwright";

// An error box of the dialog (error icon, the application's title as caption).
void showDialogError(const std::string& text);
// An information box of the dialog.
void showDialogInformation(const std::string& text);

// Each reports the failure in flight of one dialog operation in the log and an error box, with a
// text by its kind: the core's date errors of settings.cfg (SettingsDateError) show as internal
// errors with their text cut to 1024 characters, any other std::exception with its text in full,
// anything else as an unknown error. Texts are UTF-8.
void reportSaveFailure(const std::exception_ptr& failure);
void reportHtmlOutputFailure(const std::exception_ptr& failure);
void reportSnapshotFailure(const std::exception_ptr& failure);
