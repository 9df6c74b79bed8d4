#include "app/dialog_module.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/console_platform.h"
#include "base/log.h"
#include "base/platform.h"
#include "os/folders.h"
#include "os/loadable_module.h"
#include "os/utf8_path.h"

namespace {

// Qt and the dozens of libraries it brings take most of a start; a run without a display that is
// not told to draw offscreen shows no window, so it runs without them.
bool needsQt() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !displayUnavailable() || (platform != nullptr && std::string(platform) == "offscreen");
}

// The dialog module beside the executable (a build tree), else where the install put it.
std::filesystem::path dialogModulePath() {
    const std::filesystem::path folder = os::executablePath().parent_path();
    const std::filesystem::path fileName = os::moduleFileName("lampwright-dialog");
    const std::filesystem::path beside = folder / fileName;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside;
    return (folder / LAMPWRIGHT_DIALOG_MODULE_FROM_BINARY / fileName).lexically_normal();
}

using DialogMain = int (*)(int, char**);

}  // namespace

std::optional<int> runInDialogModule(int argc, char** argv) {
    if (!needsQt()) return std::nullopt;
    const std::filesystem::path module = dialogModulePath();
    const os::ModuleFunction entry = os::loadModuleFunction(module, "lampwrightDialogMain");
    if (entry.address == nullptr) {
        const std::string shown = os::utf8FromPath(module);
        logLine(LogTag::ErrorTitleCase, "Cannot load ", shown, ": ", entry.failure);
        showError("画面の部品 (" + shown + ") を読み込めませんでした。インストールを確認してください。");
        return 1;
    }
    return reinterpret_cast<DialogMain>(entry.address)(argc, argv);
}
