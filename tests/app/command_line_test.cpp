#include "app/command_line.h"

#include <gtest/gtest.h>

TEST(CommandLine, RecognisesOptionsWithEitherPrefixInAnyCase) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool instant;
        int backend;
        bool help = false;
        bool version = false;
    } cases[] = {
        {"nothing", {}, false, -1},
        {"dash upper case", {"-INSTANT"}, true, -1},
        {"slash", {"/instant"}, true, -1},
        {"bare word is no option", {"instant"}, false, -1},
        {"bmz", {"-instant", "-bmz"}, true, 1},
        {"oraja is beatoraja", {"-oraja"}, false, 0},
        {"last backend wins", {"-bmz", "/BeatOraja"}, false, 0},
        {"last backend wins the other way", {"-beatoraja", "-instant", "-BMZ"}, true, 1},
        {"unknown options ignored", {"-verbose", "file.txt", "-", "--instant", "---help", "-v"}, false, -1},
        {"help, short", {"-h"}, false, -1, true},
        {"help, Linux spelling", {"--help"}, false, -1, true},
        {"help, Windows spelling in capitals", {"/H"}, false, -1, true},
        {"help with one dash", {"-Help"}, false, -1, true},
        {"help beside other options", {"-instant", "/help"}, true, -1, true},
        {"version", {"--version"}, false, -1, false, true},
        {"version with one dash", {"-VERSION"}, false, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine result = parseCommandLine(c.arguments);
        EXPECT_EQ(result.instant, c.instant);
        EXPECT_EQ(result.backendOverride, c.backend);
        EXPECT_EQ(result.help, c.help);
        EXPECT_EQ(result.version, c.version);
    }
}

TEST(CommandLine, RecognisesTheSidePageOptionsLikeTheOthers) {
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
