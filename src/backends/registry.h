#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "sources/player_backend.h"

// A player the program reads, by its place in the registry; players registered after the
// built-in two are numbered on from them.
enum class Backend : std::int32_t { beatoraja = 0, BMZ = 1 };

// One player whose records the program reads: the names it goes by in the working folder, on
// the command line and in the dialog, and how its reader is made. A new player is one folder
// under sources/ and one entry here.
struct BackendEntry {
    std::string configName;          // its "backend=" value in common.cfg, in lower case
    std::vector<std::string> flags;  // its command-line options, lower case, without "-" or "/"
    std::string dataFolder;          // the working folder's subfolder of its own files; "" for none
    std::string displayName;         // in log lines, messages, the usage text and the "本体" list
    std::string snapshotFileName;    // the program's snapshot of its statistics, in its data folder
    // Its reader, told where its snapshot lies.
    std::function<std::unique_ptr<PlayerBackend>(const DataFile& snapshot)> make;
};

// Every registered player in the order the dialog lists them; the first is the one chosen when
// nothing names another.
std::vector<Backend> registeredBackends();
const BackendEntry& backendEntry(Backend backend);
// The reader of `backend`'s files; it lives as long as its registration.
const PlayerBackend& playerBackend(Backend backend);

// The player a common.cfg "backend=" value names, compared without regard to ASCII case; the
// first player for a value no player has.
Backend backendOfConfigName(std::string_view value);
// The player a command-line option chooses (lower case, without its "-" or "/"), if any.
std::optional<Backend> backendOfFlag(std::string_view option);

// The program's snapshot file of `backend` in the working folder.
DataFile snapshotFile(Backend backend);
// What the settings files take from `backend`.
SettingsPlayer settingsPlayer(Backend backend);

// A player added after the built-in ones for as long as this object lives; registrations end in
// the reverse order they were made.
class BackendRegistration {
public:
    explicit BackendRegistration(BackendEntry entry);
    ~BackendRegistration();
    BackendRegistration(const BackendRegistration&) = delete;
    BackendRegistration& operator=(const BackendRegistration&) = delete;

    Backend backend() const { return m_backend; }

private:
    Backend m_backend;
};
