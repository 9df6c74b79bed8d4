#include "app/command_line.h"

#include "backends/registry.h"
#include "base/text_encoding.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (const std::string& argument : arguments) {
        if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) continue;
        const std::string option = asciiLower(argument.substr(1));
        if (option == "instant") {
            result.instant = true;
        } else if (option == "calendar") {
            result.calendar = true;
        } else if (option == "ranking") {
            result.ranking = true;
        } else if (option == "clear") {
            result.clearStatus = true;
        } else if (const std::optional<Backend> backend = backendOfFlag(option)) {
            result.backendOverride = backend;
        } else if (option == "h" || option == "help" || option == "-help") {
            result.help = true;
        } else if (option == "version" || option == "-version") {
            result.version = true;
        }
    }
    return result;
}
