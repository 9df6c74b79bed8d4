#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

// Fixtures that need the operating system, made by the implementation in tests/os/<system>/.
// Some systems lack some of them: a test asks `missingFixture` first and skips the case there,
// saying why.

enum class SystemFixture {
    Fifo,                           // a FIFO in a folder, which a plain open for reading waits on
    FileSizeLimit,                  // writes failing as on a full disk
    RemovedWorkingFolder,           // a working folder that has been removed
    SymbolicLink,                   // a symbolic link
    FileNameWithQuoteAndBackslash,  // a file name holding '"', '\\' and '<'
};

// Why this system cannot set up `fixture`; nullopt when it can.
std::optional<std::string_view> missingFixture(SystemFixture fixture);

// Whether this system can set up `fixture`, for a case among others of one test; where it cannot,
// the test's output says that a case was skipped, and why.
bool canSetUp(SystemFixture fixture);

// Makes a FIFO at `path`; false when that fails.
bool makeFifo(const std::filesystem::path& path);

// A device that opens like a file but is no regular file.
std::filesystem::path deviceFile();

// While it lives, a file stands at `path` that cannot be opened: a socket on POSIX systems, a
// file another handle holds without sharing it on Windows.
class UnopenableFile {
public:
    explicit UnopenableFile(const std::filesystem::path& path);
    ~UnopenableFile();
    UnopenableFile(const UnopenableFile&) = delete;
    UnopenableFile& operator=(const UnopenableFile&) = delete;

private:
    struct Holder;
    std::unique_ptr<Holder> m_holder;
};

// Makes writes beyond `bytes` fail while it lives, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};

// While it lives the working folder is a folder that has been removed: no file can be created
// in it, whoever runs the test (permissions do not stop root). The previous working folder and
// its files are untouched and current again afterwards.
class RemovedWorkingFolder {
public:
    RemovedWorkingFolder() : m_previous(std::filesystem::current_path()) {
        const std::filesystem::path doomed = m_previous / "removed-working-folder";
        std::filesystem::create_directory(doomed);
        std::filesystem::current_path(doomed);
        std::filesystem::remove(doomed);
    }
    ~RemovedWorkingFolder() { std::filesystem::current_path(m_previous); }
    RemovedWorkingFolder(const RemovedWorkingFolder&) = delete;
    RemovedWorkingFolder& operator=(const RemovedWorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};
