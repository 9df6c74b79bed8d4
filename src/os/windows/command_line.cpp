#include "os/command_line.h"

// windows.h first: the shell's header needs its types.
#include <windows.h>

#include <shellapi.h>

#include "os/windows/wide_text.h"

namespace os {

// main()'s own arguments are not read: the system's command line has everything they have.
std::vector<std::string> commandLineArguments(int, char**) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return {};
    std::vector<std::string> texts;
    for (int index = 1; index < count; ++index) {
        // An unpaired surrogate, which has no UTF-8 form, becomes U+FFFD.
        texts.push_back(windows::codePageFromWide(CP_UTF8, arguments[index], windows::Unconvertible::Replace)
                            .value_or(""));
    }
    LocalFree(arguments);
    return texts;
}

}  // namespace os
