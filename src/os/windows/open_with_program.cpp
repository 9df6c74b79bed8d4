#include "os/open_with_program.h"

// windows.h first: the shell's header needs its types.
#include <windows.h>

#include <shellapi.h>

namespace os {

// The shell finds the program the user associated with the file's type and starts it; with
// SEE_MASK_NOASYNC it returns only once it has handed the file over.
OpenResult openWithAssociatedProgram(const std::filesystem::path& file) {
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = L"open";
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&request)) return {true, 0};
    return {false, static_cast<int>(GetLastError())};
}

}  // namespace os
