#pragma once

#include "base/platform.h"

// The platform of a process without a display: every box goes to the terminal the process was
// started from, as "[caption] text", and answers its default button.
class ConsolePlatform final : public Platform {
public:
    MessageResult showMessage(const MessageBoxRequest& request) override;
    std::optional<std::filesystem::path> pickFolder(const std::string& title,
                                                    const std::filesystem::path& start) override;
    OpenResult openWithAssociatedProgram(const std::filesystem::path& file) override;
};

// True when no window can be shown: the session has no window system (DISPLAY and
// WAYLAND_DISPLAY unset on POSIX desktops), or Qt is told to draw offscreen.
bool displayUnavailable();
