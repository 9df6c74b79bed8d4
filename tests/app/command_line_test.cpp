/*
 * Feeds argument lists to parseCommandLine and compares the resulting fields with the expected
 * ones, one table row per command line. The first table covers instant, the backend, help and
 * version; the second covers the side pages.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

TEST(CommandLine, RecognisesOptionsWithEitherPrefixInAnyCase) {
    // Rows about other options leave out help and version, which then default to false. An
    // expected backend of nullopt means that no argument named one. With "-bmz" followed by
    // "/BeatOraja" the later argument replaces the earlier, giving beatoraja. Two dashes work for
    // help and version but not for instant, and "-v" is not short for version.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool instant;
        std::optional<Backend> backend;
        bool help = false;
        bool version = false;
    } cases[] = {
        {"nothing", {}, false, std::nullopt},
        {"dash upper case", {"-INSTANT"}, true, std::nullopt},
        {"slash", {"/instant"}, true, std::nullopt},
        {"bare word is no option", {"instant"}, false, std::nullopt},
        {"bmz", {"-instant", "-bmz"}, true, Backend::BMZ},
        {"oraja is beatoraja", {"-oraja"}, false, Backend::beatoraja},
        {"last backend wins", {"-bmz", "/BeatOraja"}, false, Backend::beatoraja},
        {"last backend wins the other way", {"-beatoraja", "-instant", "-BMZ"}, true, Backend::BMZ},
        {"unknown options ignored", {"-verbose", "file.txt", "-", "--instant", "---help", "-v"}, false, std::nullopt},
        {"help, short", {"-h"}, false, std::nullopt, true},
        {"help, Linux spelling", {"--help"}, false, std::nullopt, true},
        {"help, Windows spelling in capitals", {"/H"}, false, std::nullopt, true},
        {"help with one dash", {"-Help"}, false, std::nullopt, true},
        {"help beside other options", {"-instant", "/help"}, true, std::nullopt, true},
        {"version", {"--version"}, false, std::nullopt, false, true},
        {"version with one dash", {"-VERSION"}, false, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.name);
        const CommandLine result = parseCommandLine(c.arguments);
        EXPECT_EQ(result.instant, c.instant);
        EXPECT_EQ(result.backendOverride, c.backend);
        EXPECT_EQ(result.help, c.help);
        EXPECT_EQ(result.version, c.version);
    }
}

TEST(CommandLine, RecognisesTheSidePageOptionsLikeTheOthers) {
    // The three flags are independent: the row "all" mixes prefixes, case and order with other
    // options and still expects all of them set. The option for clearStatus is spelled "clear".
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool calendar;
        bool ranking;
        bool clearStatus;
    } cases[] = {
        {"none", {"-instant"}, false, false, false},
        {"calendar", {"-instant", "-calendar"}, true, false, false},
        {"ranking with slash in capitals", {"/RANKING", "/instant"}, false, true, false},
        {"clear status", {"-instant", "-Clear"}, false, false, true},
        {"all", {"-Ranking", "-instant", "-CALENDAR", "-bmz", "/clear"}, true, true, true},
        {"bare words are no options", {"calendar", "ranking", "clear"}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine result = parseCommandLine(c.arguments);
        EXPECT_EQ(result.calendar, c.calendar);
        EXPECT_EQ(result.ranking, c.ranking);
        EXPECT_EQ(result.clearStatus, c.clearStatus);
    }
}
