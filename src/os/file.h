#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace os {

// What an open file is.
struct OpenFileStatus {
    bool regular = false;    // a regular file, not a FIFO, a device or a folder
    std::uint64_t size = 0;  // in bytes
};

// An open file of the system, the one owner of its handle, closed when the object goes. Errors
// are the system's own codes (std::system_category), comparable with std::errc.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens `path` for reading without waiting for whatever stands there (a FIFO without a
    // writer would hold the open forever) and without becoming the process's terminal; the
    // result is closed when it cannot be opened.
    static File openForReading(const std::filesystem::path& path);
    // Creates a file at `path` for writing, readable and writable as the user's mask allows.
    // Anything already standing at `path`, a link too, fails the call with std::errc::file_exists
    // and is left alone.
    static File createNew(const std::filesystem::path& path, std::error_code& error);
    // Opens the program's own file at `path` to write it anew from its start, creating it when
    // absent. Only a regular file is opened, and only through its own name: a link (never
    // followed) fails with std::errc::too_many_symbolic_link_levels, a FIFO, a device or a folder
    // (never waited on) with std::errc::invalid_argument, and is left as it is.
    static File openForRewriting(const std::filesystem::path& path, std::error_code& error);

    bool isOpen() const { return m_handle != kNoHandle; }

    // What the open file is, asked of the file itself, so that the path cannot be swapped
    // between the question and the reading; nullopt and `error` when the system cannot say.
    std::optional<OpenFileStatus> status(std::error_code& error) const;
    // Reads the next bytes, at most `buffer.size()`; 0 at the end of the file, and 0 with `error`
    // set when reading fails.
    std::size_t read(std::span<char> buffer, std::error_code& error);
    // Writes all of `bytes`; false and `error` when the system refuses a part. Allocates nothing
    // and takes no lock, so a crash handler may call it.
    bool write(std::string_view bytes, std::error_code& error);
    // Closes the file now; `error` when the close reports that written bytes were lost.
    void close(std::error_code& error);

private:
    static constexpr std::intptr_t kNoHandle = -1;

    explicit File(std::intptr_t handle) : m_handle(handle) {}

    // The system's handle; every system's fits in an intptr_t.
    std::intptr_t m_handle = kNoHandle;
};

// Writes `text` to the standard error the process was started with, without allocating or
// locking: for crash handlers.
void writeToStandardError(std::string_view text);

// Moves the file at `source` over `target` in one step: a reader of `target` finds either the
// old file or the new one, never a part of either.
void replaceFile(const std::filesystem::path& source, const std::filesystem::path& target,
                 std::error_code& error);

// Whether `error` says that the disk, or the user's share of it, is full, or the file grew past
// the largest size it may have.
bool isOutOfSpace(const std::error_code& error);

}  // namespace os
