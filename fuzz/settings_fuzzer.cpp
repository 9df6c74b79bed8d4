// "common.cfg" and the backend's "settings.cfg" as read at start-up. The first byte chooses
// where common.cfg ends in the rest of the input; the remainder is settings.cfg of the backend
// that common.cfg names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/backend_choice.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    freshWorkingFolder();
    InputReader input(data, size);
    const std::size_t commonLength = input.byte();
    writeFile("common.cfg", input.bytes(commonLength));
    const std::string_view settingsText = input.rest();
    processSettings() = ProcessSettings{};
    loadCommonConfig();
    const SettingsPlayer player = currentSettingsPlayer();
    writeFile(dataFilePath({player.dataFolder, "settings.cfg"}), settingsText);
    // As a switch to the player reads it: dates settings.cfg cannot hold stop the reading with what
    // it read so far, which must still serialize.
    if (!serializeSettings(reloadSettings(player, processSettings().autoCloseOverride).settings)) std::abort();
    takeWarnings();
    return 0;
}
