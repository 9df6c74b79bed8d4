#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/dialog_module.h"
#include "base/platform.h"
#include "os/command_line.h"

namespace {

constexpr const char* kNoDisplayMessage = "画面を表示できる環境がありません。-instant を付けて起動してください。";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = os::commandLineArguments(argc, argv);
    if (printRequestedInformation(arguments)) return 0;
    if (const std::optional<int> exitCode = runInDialogModule(argc, argv)) return *exitCode;
    return runApplication(arguments, [] { showError(kNoDisplayMessage); });
}
