#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// A function found in a loaded module, or why it could not be found.
struct ModuleFunction {
    void* address = nullptr;  // nullptr when loading or finding failed
    std::string failure;      // the system's reason then ("" when it gives none)
};

// The file name of the loadable module called `name` ("name.so" on POSIX systems).
std::filesystem::path moduleFileName(std::string_view name);

// Loads the module at `module` for the rest of the process (it is never unloaded: objects it
// makes live until the process ends) and finds the function exported as `name` in it.
ModuleFunction loadModuleFunction(const std::filesystem::path& module, const char* name);

}  // namespace os
