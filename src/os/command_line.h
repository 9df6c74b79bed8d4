#pragma once

#include <string>
#include <vector>

namespace os {

// The arguments the program was started with, after its own name, as UTF-8 texts: `argc` and
// `argv` are main()'s. On Windows they are read from the system's UTF-16 command line instead,
// since main()'s arguments hold only what the ANSI code page can write.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace os
