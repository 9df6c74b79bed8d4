#include "sources/beatoraja/installation_config.h"

#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>

#include <simdjson.h>

namespace {

// Current builds keep the system settings in config_sys.json, older ones in config.json.
constexpr const char* kConfigFiles[] = {"config_sys.json", "config.json"};

std::optional<std::filesystem::path> configFileOf(const std::filesystem::path& root) {
    for (const char* name : kConfigFiles) {
        std::error_code error;
        const std::filesystem::path file = root / name;
        if (std::filesystem::exists(file, error)) return file;
    }
    return std::nullopt;
}

// beatoraja resolves its paths against its own folder, the installation root.
std::filesystem::path resolvedAgainst(const std::filesystem::path& root, std::string_view configured) {
    const std::filesystem::path path(configured);
    return path.is_absolute() ? path : root / path;
}

// A key that is absent, empty or not a string leaves the default in place.
void applyPath(simdjson::dom::object config, const char* key, const std::filesystem::path& root,
               std::filesystem::path& path) {
    std::string_view configured;
    if (config[key].get(configured) == simdjson::SUCCESS && !configured.empty()) {
        path = resolvedAgainst(root, configured);
    }
}

}  // namespace

InstallationPaths readInstallationPaths(const std::filesystem::path& playerFolder) {
    const std::filesystem::path root = playerFolder.parent_path().parent_path();
    InstallationPaths paths{root / "songdata.db", root / "table"};
    const std::optional<std::filesystem::path> file = configFileOf(root);
    if (!file) return paths;

    simdjson::padded_string text;
    simdjson::dom::parser parser;
    simdjson::dom::object config;
    simdjson::error_code error = simdjson::padded_string::load(file->string()).get(text);
    if (!error) error = parser.parse(text).get(config);
    if (error) {
        std::cerr << "[WARN] Cannot read " << file->string() << " (" << simdjson::error_message(error)
                  << "); using beatoraja's default paths\n";
        return paths;
    }
    applyPath(config, "songpath", root, paths.songDatabase);
    applyPath(config, "tablepath", root, paths.tableFolder);
    return paths;
}
