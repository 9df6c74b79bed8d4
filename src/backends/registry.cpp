#include "backends/registry.h"

#include <deque>

#include "base/text_encoding.h"
#include "config/output_name.h"
#include "sources/beatoraja/beatoraja_backend.h"
#include "sources/bmz/bmz_backend.h"

namespace {

struct Registered {
    BackendEntry entry;
    std::unique_ptr<PlayerBackend> reader;
};

template <class Reader>
std::unique_ptr<PlayerBackend> makeReader(const DataFile& snapshot) {
    return std::make_unique<Reader>(snapshot);
}

Registered registered(BackendEntry entry) {
    std::unique_ptr<PlayerBackend> reader = entry.make({entry.dataFolder, entry.snapshotFileName});
    return {std::move(entry), std::move(reader)};
}

// A deque, so that a registration leaves the entries and readers handed out before in place.
std::deque<Registered>& registry() {
    static std::deque<Registered> players = [] {
        std::deque<Registered> builtIn;
        builtIn.push_back(registered({"beatoraja", {"beatoraja", "oraja"}, "", "beatoraja", "score.db",
                                      makeReader<BeatorajaBackend>}));
        builtIn.push_back(registered({"bmz", {"bmz"}, "bmz", "BMZ", "snapshot.db", makeReader<BmzBackend>}));
        return builtIn;
    }();
    return players;
}

const Registered& registeredPlayer(Backend backend) { return registry().at(static_cast<std::size_t>(backend)); }

}  // namespace

std::vector<Backend> registeredBackends() {
    std::vector<Backend> backends;
    for (std::size_t i = 0; i < registry().size(); ++i) backends.push_back(static_cast<Backend>(i));
    return backends;
}

const BackendEntry& backendEntry(Backend backend) { return registeredPlayer(backend).entry; }

const PlayerBackend& playerBackend(Backend backend) { return *registeredPlayer(backend).reader; }

Backend backendOfConfigName(std::string_view value) {
    const std::string name = asciiLower(std::string(value));
    for (const Backend backend : registeredBackends()) {
        if (backendEntry(backend).configName == name) return backend;
    }
    return Backend::beatoraja;
}

std::optional<Backend> backendOfFlag(std::string_view option) {
    for (const Backend backend : registeredBackends()) {
        for (const std::string& flag : backendEntry(backend).flags) {
            if (flag == option) return backend;
        }
    }
    return std::nullopt;
}

DataFile snapshotFile(Backend backend) {
    const BackendEntry& entry = backendEntry(backend);
    return {entry.dataFolder, entry.snapshotFileName};
}

SettingsPlayer settingsPlayer(Backend backend) {
    const BackendEntry& entry = backendEntry(backend);
    const PlayerBackend& reader = playerBackend(backend);
    return {entry.dataFolder,
            entry.configName,
            defaultOutputName(reader.texts().fileSuffix),
            reader.texts().playerFolderInvalid,
            [&reader](std::vector<DifficultyTable> chosen) { return reader.usableTables(std::move(chosen)); }};
}

BackendRegistration::BackendRegistration(BackendEntry entry) : m_backend(static_cast<Backend>(registry().size())) {
    registry().push_back(registered(std::move(entry)));
}

BackendRegistration::~BackendRegistration() { registry().pop_back(); }
