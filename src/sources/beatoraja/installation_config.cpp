#include "sources/beatoraja/installation_config.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <simdjson.h>

#include "base/log.h"
#include "base/whole_file.h"
#include "os/utf8_path.h"

namespace {

// beatoraja's system settings take a few kilobytes; anything far larger is not its file.
constexpr std::size_t kMaxConfigBytes = std::size_t{4} << 20;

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
    const std::filesystem::path path = os::pathFromUtf8(configured);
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

    const WholeFile read = readWholeFile(*file, kMaxConfigBytes);
    std::string failure = read.outcome == WholeFile::Refused ? read.reason : "cannot be opened";
    simdjson::dom::parser parser;
    simdjson::dom::object config;
    if (read.outcome == WholeFile::Read) {
        const simdjson::padded_string text(read.bytes);
        const simdjson::error_code error = parser.parse(text).get(config);
        failure = error ? simdjson::error_message(error) : "";
    }
    if (!failure.empty()) {
        logLine(LogTag::Warn, "Cannot read ", os::utf8FromPath(*file), " (", failure,
                "); using beatoraja's default paths");
        return paths;
    }
    applyPath(config, "songpath", root, paths.songDatabase);
    applyPath(config, "tablepath", root, paths.tableFolder);
    return paths;
}
