#pragma once

#include <filesystem>

#include "base/expected.h"

// Whether anything exists at `path`; an error while checking counts as nothing.
bool pathExists(const std::filesystem::path& path);

// Whether something exists at `path`. A test that itself fails (anything but "not found", for
// instance a folder on the way that may not be searched) fails with the system's reason and, as
// its detail, the message for the user naming the path.
Expected<bool> testedExistence(const std::filesystem::path& path);

// testedExistence for the operations: a failed test stops the operation with its message
// (UserError).
bool existsOrThrow(const std::filesystem::path& path);

// `path` resolved against the working folder; `path` itself when that fails.
std::filesystem::path absolutePathOf(const std::filesystem::path& path);
