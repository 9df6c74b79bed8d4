#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

// A file from outside the program read whole, or what kept it from being read.
struct WholeFile {
    enum Outcome { Read, NotOpened, Refused };
    Outcome outcome;
    std::string bytes;   // when Read
    std::string reason;  // when Refused: a readable text
    std::error_code openError;  // when NotOpened: the system's reason
};

// Reads the file at `path`. Opening never waits, and the opened file must be a regular file not
// larger than `maxBytes`, so that a FIFO, a device or a folder behind the path is refused (with the
// reason) instead of hanging or exhausting the run; a file that cannot be opened is NotOpened.
// Never throws.
WholeFile readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// "" when `path` opens as a regular file; otherwise why it cannot be read as one. Opened without
// waiting, so that whatever stands at the path cannot stall the check. A path that cannot be
// opened at all gives "" too: the reader that follows reports that in its own words.
std::string notRegularFileReason(const std::filesystem::path& path);

// The reason given for a FIFO, a device or a folder in place of a file.
inline constexpr const char* kNotRegularFileReason = "通常のファイルではないため読み込めません";
