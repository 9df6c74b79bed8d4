#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>

#include "app/application.h"
#include "base/console_platform.h"
#include "base/log.h"
#include "base/platform.h"

namespace {

constexpr const char* kNoDisplayMessage = "画面を表示できる環境がありません。-instant を付けて起動してください。";

// Qt and the dozens of libraries it brings take most of a start; a run without a display that is
// not told to draw offscreen shows no window, so it runs without them.
bool needsQt() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !displayUnavailable() || (platform != nullptr && std::string(platform) == "offscreen");
}

// The dialog module beside the executable (a build tree), else where the install put it.
std::filesystem::path dialogModulePath() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    const std::filesystem::path beside = folder / "lampwright-dialog.so";
    if (std::filesystem::exists(beside, error)) return beside;
    return (folder / LAMPWRIGHT_DIALOG_MODULE_FROM_BINARY / "lampwright-dialog.so").lexically_normal();
}

using DialogMain = int (*)(int, char**);

int runWithDialogModule(int argc, char** argv) {
    const std::filesystem::path module = dialogModulePath();
    // Never closed: the module's objects live until the process ends.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto dialogMain = handle != nullptr ? reinterpret_cast<DialogMain>(::dlsym(handle, "lampwrightDialogMain"))
                                              : nullptr;
    if (dialogMain == nullptr) {
        const char* reason = ::dlerror();
        logLine(LogTag::ErrorTitleCase, "Cannot load ", module.string(), ": ", (reason != nullptr ? reason : ""));
        showError("画面の部品 (" + module.string() + ") を読み込めませんでした。インストールを確認してください。");
        return 1;
    }
    return dialogMain(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (printRequestedInformation(arguments)) return 0;
    if (needsQt()) return runWithDialogModule(argc, argv);
    return runApplication(arguments, [] { showError(kNoDisplayMessage); });
}
