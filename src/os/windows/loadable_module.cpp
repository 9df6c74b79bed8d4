#include "os/loadable_module.h"

#include <windows.h>

#include "os/utf8_path.h"
#include "os/windows/wide_text.h"

namespace os {

namespace {

// The system's text for the last error, without its line end; "" when it has none.
std::string lastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.remove_suffix(1);
    std::string reason = windows::codePageFromWide(CP_UTF8, message).value_or("");
    LocalFree(text);
    return reason;
}

}  // namespace

std::filesystem::path moduleFileName(std::string_view name) {
    return pathFromUtf8(std::string(name) + ".dll");
}

ModuleFunction loadModuleFunction(const std::filesystem::path& module, const char* name) {
    // The module's own folder is searched for the DLLs it needs, not the working folder.
    const HMODULE handle = LoadLibraryExW(
        module.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    void* address = handle != nullptr ? reinterpret_cast<void*>(GetProcAddress(handle, name)) : nullptr;
    if (address != nullptr) return {address, {}};
    return {nullptr, lastErrorText()};
}

}  // namespace os
