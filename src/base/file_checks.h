#pragma once

#include <filesystem>

// Whether something exists at `path`. A test that itself fails (anything but "not found", for
// instance a folder on the way that may not be searched) throws a UserError naming the path
// and the system's reason.
bool existsOrThrow(const std::filesystem::path& path);

// `path` resolved against the working folder; `path` itself when that fails.
std::filesystem::path absolutePathOf(const std::filesystem::path& path);
