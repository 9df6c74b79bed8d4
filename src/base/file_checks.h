#pragma once

#include <filesystem>

// Whether something exists at `path`. A test that itself fails (anything but "not found")
// throws std::filesystem::filesystem_error for the operation "exists" on that path.
bool existsOrThrow(const std::filesystem::path& path);
