#pragma once

#include <string>

// What "--help" prints: what the program does, its options, the working folder and the exit
// status, in Japanese like the rest of the program.
std::string usageText();

// What "--version" prints: the program's name and version, one line.
std::string versionText();
