#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace os {

// A moment a file system records, in seconds and nanoseconds since the epoch (UTC).
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

// What tells a file's contents apart from those it had before: any write, any replacement by
// another file under the same name, changes at least one of these.
struct FileStamp {
    std::int64_t size = 0;       // in bytes
    FileTime modified;           // the last write of its contents
    FileTime changed;            // the last change of its contents or of what the system keeps about it
    std::uint64_t fileId = 0;    // the file's number on its volume
    std::uint64_t volumeId = 0;  // the volume's number
};

// The stamp of the file at `path`, a link followed; nullopt when nothing can be found there.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

// The stamp of the running program's own executable, the file it was started from even when
// that has since been replaced.
std::optional<FileStamp> runningProgramStamp();

}  // namespace os
