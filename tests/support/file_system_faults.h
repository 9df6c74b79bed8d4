#pragma once

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

// Makes writes beyond `bytes` fail (EFBIG) while it lives, as a full disk would; the signal
// the kernel sends for it is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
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
