#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "os/file.h"

// A file written beside its target under a temporary name and renamed over it on commit, so a
// failed or interrupted write never leaves a half-written file; an uncommitted temporary file
// is removed when the object goes. Every object picks a fresh short temporary name that no
// other writer holds, so runs that write the same file at once never share one: each commit
// replaces the target with one complete file.
class AtomicFile {
public:
    enum class Result { Committed, OpenFailed, WriteFailed, RenameFailed };

    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    void write(std::string_view bytes);
    // Closes and renames into place. OpenFailed when the temporary file could not be created,
    // WriteFailed when writing or closing it failed.
    Result commit();

    const std::filesystem::path& temporaryPath() const { return m_temporary; }
    // The system's error of the failed write or close of a WriteFailed commit; none before.
    const std::error_code& writeError() const { return m_writeError; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    os::File m_file;
    std::error_code m_writeError;
};

// Removes from `folder` the temporary files of AtomicFile objects that a killed process left
// behind: only files named as AtomicFile names them, and only those untouched for an hour, so
// that a write in progress elsewhere is never disturbed. Returns how many went.
int removeStaleTemporaryFiles(const std::filesystem::path& folder);

// Writes `bytes` to `target` through an AtomicFile.
AtomicFile::Result writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);
