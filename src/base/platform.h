#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "os/open_with_program.h"

// What the program needs of its window system. The dialog installs the Qt implementation, a
// process without a display the console one, tests a recording one.

enum class MessageIcon { Error, Warning, Information, Question, None };
enum class MessageButtons { Ok, YesNoCancel };
enum class MessageResult { Ok, Yes, No, Cancel };
// Who owns the box: the active window, the main dialog, or nobody (crash boxes).
enum class MessageOwner { ActiveWindow, Dialog, None };

struct MessageBoxRequest {
    std::string text;  // UTF-8
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageOwner owner = MessageOwner::ActiveWindow;
    bool topmost = true;
    bool foreground = true;
    // The answer of a box nobody can click (no display); Ok for OK boxes.
    MessageResult defaultButton = MessageResult::Ok;
};

// The outcome of asking the system to open a file with its associated program.
using OpenResult = os::OpenResult;

class Platform {
public:
    virtual ~Platform() = default;

    virtual MessageResult showMessage(const MessageBoxRequest& request) = 0;
    // A folder chosen by the user, who starts in `start`, or nullopt when the picker was
    // cancelled.
    virtual std::optional<std::filesystem::path> pickFolder(const std::string& title,
                                                            const std::filesystem::path& start) = 0;
    virtual OpenResult openWithAssociatedProgram(const std::filesystem::path& file) = 0;
};

// The process-wide platform; the console implementation until another one is installed.
Platform& platform();
// Installs an implementation the caller keeps alive; nullptr goes back to the console one.
void setPlatform(Platform* implementation);

// The common box shapes: caption "エラー"/"警告", topmost, foreground.
MessageBoxRequest errorBox(const std::string& text, MessageOwner owner = MessageOwner::ActiveWindow);
MessageBoxRequest warningBox(const std::string& text, const std::string& caption = "警告",
                             MessageOwner owner = MessageOwner::ActiveWindow);
// Shows them.
MessageResult showError(const std::string& text, MessageOwner owner = MessageOwner::ActiveWindow);
MessageResult showWarning(const std::string& text, const std::string& caption = "警告",
                          MessageOwner owner = MessageOwner::ActiveWindow);
// Shows `box` owned by the main dialog.
void showInDialog(MessageBoxRequest box);
