#include "os/folders.h"

#include <random>
#include <string>

// windows.h first: the shell's header needs its types.
#include <windows.h>

#include <shlobj.h>

#include "os/utf8_path.h"

namespace os {

namespace {

// The value of the environment variable `name`; empty when it is not set.
std::wstring environmentValue(const wchar_t* name) {
    std::wstring value(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // the size needed, its terminator included
    }
}

// The profile folder as the shell knows it.
std::optional<std::filesystem::path> knownProfileFolder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder);
    std::optional<std::filesystem::path> found;
    if (SUCCEEDED(result)) found = std::filesystem::path(folder);
    CoTaskMemFree(folder);
    return found;
}

// Eight letters and digits, drawn by the system's random source.
std::wstring randomSuffix(std::random_device& random) {
    constexpr wchar_t kCharacters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kCharacters) - 2);
    std::wstring suffix(8, L'\0');
    for (wchar_t& character : suffix) character = kCharacters[pick(random)];
    return suffix;
}

}  // namespace

std::filesystem::path executablePath() {
    // The buffer grows until the whole path fits: GetModuleFileNameW cuts a longer one off.
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The user's profile, as USERPROFILE names it (the user may point it elsewhere, as HOME on POSIX
// systems), else as the shell knows it.
std::optional<std::filesystem::path> homeFolder() {
    const std::wstring profile = environmentValue(L"USERPROFILE");
    if (!profile.empty()) return std::filesystem::path(profile);
    return knownProfileFolder();
}

// The folder takes the permissions it inherits from `parent`. Under the user's own temporary
// folder, where the program makes these, only the user (and the system and administrators) may
// enter it.
std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix,
                                          std::error_code& error) {
    std::random_device random;
    const std::wstring start = pathFromUtf8(prefix).native();
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::filesystem::path folder = parent / (start + randomSuffix(random));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    error = {static_cast<int>(GetLastError()), std::system_category()};
    return {};
}

}  // namespace os
