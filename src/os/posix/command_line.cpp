#include "os/command_line.h"

namespace os {

// A POSIX program's arguments are bytes, UTF-8 under a UTF-8 locale, passed on as they are.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace os
