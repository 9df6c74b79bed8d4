#include "app/own_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "backends/registry.h"
#include "base/log.h"
#include "os/utf8_path.h"

namespace {

struct OwnFile {
    std::filesystem::path path;
    bool writtenInPlace = false;
};

// Where `file` lies, without making its folder as dataFilePath does: only a look.
std::filesystem::path pathOf(const DataFile& file) {
    const std::filesystem::path name = os::pathFromUtf8(file.name);
    return file.folder.empty() ? name : os::pathFromUtf8(file.folder) / name;
}

std::vector<OwnFile> ownFiles() {
    std::vector<OwnFile> files{{"common.cfg", false}};
    for (const Backend backend : registeredBackends()) {
        files.push_back({pathOf({backendEntry(backend).dataFolder, "settings.cfg"}), false});
        const std::filesystem::path database = pathOf(snapshotFile(backend));
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            std::filesystem::path withSuffix = database;
            withSuffix += suffix;
            files.push_back({withSuffix, true});
        }
    }
    return files;
}

bool standsAsAllowed(const OwnFile& file) {
    std::error_code error;
    const std::filesystem::file_status standing = std::filesystem::symlink_status(file.path, error);
    if (standing.type() == std::filesystem::file_type::not_found) return true;
    if (std::filesystem::is_symlink(standing)) {
        if (file.writtenInPlace) return false;
        // A link to nothing is as good as no file; one to something must reach a regular file.
        const std::filesystem::file_status target = std::filesystem::status(file.path, error);
        return target.type() == std::filesystem::file_type::not_found || std::filesystem::is_regular_file(target);
    }
    return std::filesystem::is_regular_file(standing);
}

}  // namespace

std::optional<std::string> ownFileRefusal() {
    for (const OwnFile& file : ownFiles()) {
        if (standsAsAllowed(file)) continue;
        const std::string name = os::utf8FromPath(file.path);
        logLine(LogTag::Error, "Refusing to touch ", name, ": not a file of the program's own");
        return "作業フォルダの " + name +
               " は Lampwright のファイルではありません(リンク、FIFO、デバイスまたはフォルダ)。\n"
               "Lampwright はこれを読み書きしません。取り除いてから起動し直してください。";
    }
    return std::nullopt;
}
