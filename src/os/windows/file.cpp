#include "os/file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <windows.h>

namespace os {

namespace {

std::error_code lastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// kNoHandle, -1, is INVALID_HANDLE_VALUE, what CreateFileW gives when it fails.
HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Every file is opened so that others may read, write, rename and delete it while it is open, as
// on POSIX systems: a page being read by a browser can still be replaced. Handles are never
// handed to the programs this process starts.
std::intptr_t openHandle(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags) {
    const HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    disposition, flags, nullptr);
    return reinterpret_cast<std::intptr_t>(handle);
}

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack: the user's share of the disk is full.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Whether Windows may refuse to replace `target` only for the moment: another handle has it open
// without sharing its deletion (a virus scanner, an indexer, another writer's move a moment
// before). A folder at that name refuses the same way, for good.
bool passingRefusal(DWORD code, const std::filesystem::path& target) {
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) return false;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The largest part one call reads or writes.
DWORD partOf(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

bool writeAll(HANDLE handle, std::string_view bytes, std::error_code& error) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), partOf(bytes.size()), &written, nullptr)) {
            error = lastError();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

File::~File() {
    if (isOpen()) CloseHandle(handleOf(m_handle));
}

File::File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, kNoHandle)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (isOpen()) CloseHandle(handleOf(m_handle));
        m_handle = std::exchange(other.m_handle, kNoHandle);
    }
    return *this;
}

File File::openForReading(const std::filesystem::path& path) {
    // Backup semantics open a folder too, as POSIX systems do: the caller then finds that it is
    // not a regular file, rather than that it cannot be opened.
    return File(openHandle(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
}

File File::createNew(const std::filesystem::path& path, std::error_code& error) {
    // CREATE_NEW: a name that exists, whoever made it, is never opened (nor followed when a link).
    File file(openHandle(path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
    if (!file.isOpen()) error = lastError();
    return file;
}

File File::openForRewriting(const std::filesystem::path& path, std::error_code& error) {
    // Opening the reparse point itself: a link planted under the name is found and refused, not
    // written through. The file is emptied only once it is known to be a regular one.
    File file(openHandle(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.isOpen()) {
        error = lastError();
        return file;
    }
    const HANDLE handle = handleOf(file.m_handle);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
        error = lastError();
        return File();
    }
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return File();
    }
    if (GetFileType(handle) != FILE_TYPE_DISK || (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::make_error_code(std::errc::invalid_argument);
        return File();
    }
    if (!SetEndOfFile(handle)) {
        error = lastError();
        return File();
    }
    return file;
}

std::optional<OpenFileStatus> File::status(std::error_code& error) const {
    const HANDLE handle = handleOf(m_handle);
    SetLastError(NO_ERROR);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        if (GetLastError() != NO_ERROR) {
            error = lastError();
            return std::nullopt;
        }
        return OpenFileStatus{false, 0};  // a pipe, a console, a device
    }
    FILE_STANDARD_INFO information{};
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &information, sizeof information)) {
        error = lastError();
        return std::nullopt;
    }
    return OpenFileStatus{!information.Directory, static_cast<std::uint64_t>(information.EndOfFile.QuadPart)};
}

std::size_t File::read(std::span<char> buffer, std::error_code& error) {
    DWORD count = 0;
    if (ReadFile(handleOf(m_handle), buffer.data(), partOf(buffer.size()), &count, nullptr)) return count;
    // A pipe whose writer has gone ends there.
    if (GetLastError() != ERROR_BROKEN_PIPE) error = lastError();
    return 0;
}

bool File::write(std::string_view bytes, std::error_code& error) {
    return writeAll(handleOf(m_handle), bytes, error);
}

void File::close(std::error_code& error) {
    if (!isOpen()) return;
    if (!CloseHandle(handleOf(std::exchange(m_handle, kNoHandle)))) error = lastError();
}

void writeToStandardError(std::string_view text) {
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) return;
    std::error_code ignored;
    writeAll(standardError, text, ignored);
}

void replaceFile(const std::filesystem::path& source, const std::filesystem::path& target,
                 std::error_code& error) {
    // The file system swaps the name over in one step; write-through returns only once the move
    // is on the disk. A refusal that may pass is tried again a few times before it counts.
    constexpr int kAttempts = 10;
    constexpr DWORD kPauseMilliseconds = 50;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return;
        const DWORD code = GetLastError();
        if (!passingRefusal(code, target) || attempt == kAttempts) {
            error = {static_cast<int>(code), std::system_category()};
            return;
        }
        Sleep(kPauseMilliseconds);
    }
}

bool isOutOfSpace(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        const auto code = static_cast<DWORD>(error.value());
        return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == kDiskQuotaExceeded ||
               code == ERROR_FILE_TOO_LARGE;
    }
    // The C library's and the standard's codes (a stream's, the file system library's).
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() != std::generic_category()) return false;
    return condition.value() == ENOSPC || condition.value() == EFBIG;
}

}  // namespace os
