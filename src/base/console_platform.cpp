/*
 * Stands in for a window system by writing each message to stderr and answering at once, while
 * opening a file still goes to the system. The display test is separate: nothing here calls it
 * before acting.
 */
#include "base/console_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/open_with_program.h"
#include "os/window_system.h"

bool displayUnavailable() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    // Only the exact value counts; any other one leaves the answer to the window system check.
    if (qpa != nullptr && std::strcmp(qpa, "offscreen") == 0) return true;
    return !os::windowSystemAvailable();
}

MessageResult ConsolePlatform::showMessage(const MessageBoxRequest& request) {
    // stdio's stderr is never redirected into the log, so this reaches the terminal.
    const std::string line = "[" + request.caption + "] " + request.text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return request.defaultButton;
}

std::optional<std::filesystem::path> ConsolePlatform::pickFolder(const std::string&, const std::filesystem::path&) {
    // The same answer as a cancelled picker, so callers need no separate case.
    return std::nullopt;
}

OpenResult ConsolePlatform::openWithAssociatedProgram(const std::filesystem::path& file) {
    return os::openWithAssociatedProgram(file);
}
