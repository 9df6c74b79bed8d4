#pragma once
// The demo installation of both players as the end-to-end tests spoil it, and what a run changed
// in it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/working_folder.h"

// Runs `command` through the shell; its exit status.
inline int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What stands for a file's content: its bytes, or for a file of gigabytes (a sparse one made to
// test) its size and time of change.
inline std::string contentOf(const std::filesystem::directory_entry& entry) {
    if (!entry.is_regular_file()) return entry.is_directory() ? "(folder)" : "(other)";
    if (entry.file_size() < (std::uintmax_t{64} << 20)) return readFileBytes(entry.path());
    return std::to_string(entry.file_size()) + " bytes, changed " +
           std::to_string(entry.last_write_time().time_since_epoch().count());
}

// Every entry under `root` with its content: a run that creates, removes or changes anything
// there shows up as a difference.
inline std::map<std::string, std::string> everythingUnder(const std::filesystem::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        entries[entry.path().string()] = contentOf(entry);
    }
    return entries;
}

// The entries that were added, removed or changed from `before` to `after`.
inline std::vector<std::string> changedEntries(const std::map<std::string, std::string>& before,
                                               const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        if (now == after.end()) {
            changed.push_back("removed " + path);
        } else if (now->second != bytes) {
            changed.push_back("changed " + path);
        }
    }
    for (const auto& [path, bytes] : after) {
        if (!before.contains(path)) changed.push_back("added " + path);
    }
    return changed;
}

// Every database file under `root`.
inline std::vector<std::filesystem::path> databasesUnder(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> databases;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".db") databases.push_back(entry.path());
    }
    return databases;
}

// The demo installation of both players in the working folder, with its settings.
inline void makeDemoInstallation() {
    ASSERT_EQ(shell(std::string("'") + LAMPWRIGHT_DEMO_DATA + "' . > /dev/null"), 0);
}

