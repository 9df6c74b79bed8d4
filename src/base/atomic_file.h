#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

// A file written beside its target under a temporary name and renamed over it on commit, so a
// failed or interrupted write never leaves a half-written file; an uncommitted temporary file
// is removed when the object goes.
class AtomicFile {
public:
    enum class Result { Committed, OpenFailed, WriteFailed, RenameFailed };

    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return m_stream.is_open(); }
    void write(std::string_view bytes);
    // Flushes, closes and renames into place. OpenFailed when the temporary file could not be
    // created, WriteFailed when writing or closing it failed.
    Result commit();

    const std::filesystem::path& temporaryPath() const { return m_temporary; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::ofstream m_stream;
    bool m_opened = false;
    bool m_committed = false;
};

// Writes `bytes` to `target` through an AtomicFile.
AtomicFile::Result writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);
