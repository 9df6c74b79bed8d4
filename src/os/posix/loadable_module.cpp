/*
 * Names loadable modules and finds their exported functions through the dynamic loader.
 */
#include "os/loadable_module.h"

#include <dlfcn.h>

#include "os/utf8_path.h"

namespace os {

std::filesystem::path moduleFileName(std::string_view name) {
    return pathFromUtf8(std::string(name) + ".so");
}

ModuleFunction loadModuleFunction(const std::filesystem::path& module, const char* name) {
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* address = handle != nullptr ? ::dlsym(handle, name) : nullptr;
    if (address != nullptr) return {address, {}};
    // Without a handle dlsym is skipped, so dlerror still holds the reason dlopen failed.
    const char* reason = ::dlerror();
    return {nullptr, reason != nullptr ? reason : ""};
}

}  // namespace os
