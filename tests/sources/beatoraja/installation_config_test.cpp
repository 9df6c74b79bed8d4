/*
 * Checks where readInstallationPaths() looks for the song database and the table folder, given a
 * player folder. Tests write config_sys.json or config.json into the installation root two levels
 * above it, call the reader and compare both paths and the log. Missing files and unusable values
 * give the defaults silently; a configuration that cannot be read gives them with one warning.
 */
#include "sources/beatoraja/installation_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "os/utf8_path.h"
#include "support/captured_log.h"
#include "support/path_text.h"
#include "support/working_folder.h"

namespace {

class InstallationConfigTest : public ::testing::Test {
protected:
    // Creating the deepest folder creates the root as well. No configuration file exists yet.
    void SetUp() override { std::filesystem::create_directories(playerFolder); }

    ScopedWorkingFolder folder;
    // Initialised from folder, so it has to be declared after it; playerFolder in turn needs root.
    const std::filesystem::path root = folder.path() / "beatoraja";
    const std::filesystem::path playerFolder = root / "player" / "player1";
};

}  // namespace

TEST_F(InstallationConfigTest, ConfiguredPathsResolveAgainstTheInstallationRootUnlessAbsolute) {
    // This file is not created, and the test still expects its path back: the reader reports what
    // is configured without requiring that it exists.
    const std::filesystem::path elsewhere = folder.path() / "library" / "songdata.db";
    struct Case {
        const char* name;
        std::optional<std::string> configSys;  // nullopt: no config_sys.json
        std::optional<std::string> config;     // nullopt: no config.json
        std::filesystem::path songDatabase;
        std::filesystem::path tableFolder;
    } cases[] = {
        {"no configuration", std::nullopt, std::nullopt, root / "songdata.db", root / "table"},
        {"relative paths", "{\"songpath\": \"db/songs.db\", \"tablepath\": \"tables\"}", std::nullopt,
         root / "db/songs.db", root / "tables"},
        {"absolute song path, relative table path",
         "{\n\"playerpath\": \"player\",\n\"songpath\": \"" + jsonStringOf(elsewhere) +
             "\",\n\"tablepath\": \"../tables\"\n}",
         std::nullopt, elsewhere, root / "../tables"},
        {"keys absent", "{\"playerpath\": \"player\", \"bmsroot\": [\"D:/BMS\"]}", std::nullopt,
         root / "songdata.db", root / "table"},
        {"empty or not text", "{\"songpath\": \"\", \"tablepath\": 5}", std::nullopt, root / "songdata.db",
         root / "table"},
        {"older builds' config.json", std::nullopt, "{\"songpath\": \"old.db\", \"tablepath\": \"old\"}",
         root / "old.db", root / "old"},
        {"config_sys.json before config.json", "{\"songpath\": \"new.db\"}", "{\"songpath\": \"old.db\"}",
         root / "new.db", root / "table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so files of the previous case have to go first. Removing a
        // file that is not there is no error.
        std::filesystem::remove(root / "config_sys.json");
        std::filesystem::remove(root / "config.json");
        if (c.configSys) writeFileBytes(root / "config_sys.json", *c.configSys);
        if (c.config) writeFileBytes(root / "config.json", *c.config);
        CapturedLog log;

        const InstallationPaths paths = readInstallationPaths(playerFolder);

        // Paths are compared element by element, so the expected root / "../tables" also shows
        // that the ".." is kept and not resolved.
        EXPECT_EQ(paths.songDatabase, c.songDatabase);
        EXPECT_EQ(paths.tableFolder, c.tableFolder);
        // Even a number in place of a path, or an empty path, is passed over without a log line.
        EXPECT_EQ(log.text(), "");
    }
}

TEST_F(InstallationConfigTest, AnUnreadableConfigurationGivesTheDefaultsAndOneLogLine) {
    struct Case {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"broken JSON", "{\"songpath\": \"db/songs.db\", "},
        {"not an object", "[\"songpath\", \"db/songs.db\"]"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(root / "config_sys.json", c.bytes);
        // This older file is valid, yet the defaults are expected below: once config_sys.json
        // exists, its being unreadable does not make the reader turn to config.json.
        writeFileBytes(root / "config.json", "{\"songpath\": \"old.db\"}");
        CapturedLog log;

        const InstallationPaths paths = readInstallationPaths(playerFolder);

        EXPECT_EQ(paths.songDatabase, root / "songdata.db");
        EXPECT_EQ(paths.tableFolder, root / "table");
        const std::string text = log.text();
        // Just the start and the end of the line are fixed; the reason in the brackets varies with
        // the kind of damage.
        EXPECT_TRUE(text.starts_with("[WARN] Cannot read " + withSlashes(os::utf8FromPath(root / "config_sys.json")) + " ("))
            << text;
        EXPECT_TRUE(text.ends_with("); using beatoraja's default paths\n")) << text;
        // A single newline means that the three checks together describe the whole log.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    }
}

TEST_F(InstallationConfigTest, AFolderInPlaceOfTheConfigurationCountsAsUnreadable) {
    // The name exists but cannot be read as a file, so this must give the warning and not pass for
    // a missing configuration.
    std::filesystem::create_directories(root / "config_sys.json");
    CapturedLog log;
    EXPECT_EQ(readInstallationPaths(playerFolder).songDatabase, root / "songdata.db");
    EXPECT_TRUE(log.contains("[WARN] Cannot read " + withSlashes(os::utf8FromPath(root / "config_sys.json"))))
        << log.text();
}
