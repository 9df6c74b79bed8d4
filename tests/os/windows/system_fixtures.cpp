/*
 * Supplies the Windows side of the test fixtures: the reasons why some cannot be had here, and a
 * file that others cannot open while its object lives. Fixtures that missingFixture rules out have
 * empty definitions, enough to satisfy the shared header.
 */
#include "support/system_fixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

std::optional<std::string_view> missingFixture(SystemFixture fixture) {
    switch (fixture) {
        case SystemFixture::Fifo:
            return "Windows keeps its named pipes out of the file system's folders";
        case SystemFixture::FileSizeLimit:
            return "Windows has no limit on the size of the files a process writes";
        case SystemFixture::RemovedWorkingFolder:
            return "Windows does not remove a folder that is a process's working folder";
        case SystemFixture::SymbolicLink:
            return "a symbolic link on Windows takes a privilege, and this C++ library cannot make one";
        case SystemFixture::FileNameWithQuoteAndBackslash:
            return "a Windows file name cannot hold '\"', '\\' or '<'";
    }
    // A fixture without a case above counts as available.
    return std::nullopt;
}

// Never asked: missingFixture says why.
bool makeFifo(const std::filesystem::path&) {
    return false;
}

std::filesystem::path deviceFile() {
    return "NUL";
}

// A handle that shares nothing: every other open of the file fails while it is held.
struct UnopenableFile::Holder {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so this value marks a
    // holder with nothing to close.
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Holder() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

UnopenableFile::UnopenableFile(const std::filesystem::path& path) : m_holder(std::make_unique<Holder>()) {
    // The 0 after the access rights is the share mode. CREATE_ALWAYS makes the file, or empties
    // one already there.
    m_holder->handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(m_holder->handle, INVALID_HANDLE_VALUE);
}

// Defaulted here, where Holder is complete, because the unique_ptr has to delete it.
UnopenableFile::~UnopenableFile() = default;

// Never made: missingFixture says why.
struct FileSizeLimit::Previous {};

FileSizeLimit::FileSizeLimit(std::uintmax_t) {}

FileSizeLimit::~FileSizeLimit() = default;
