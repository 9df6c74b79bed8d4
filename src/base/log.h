#pragma once

#include <filesystem>
#include <fstream>
#include <streambuf>

// The run's log, "ravelmark.log" in the working folder, truncated at every start. While a
// LogSession lives, std::cout and std::cerr both write into the one file buffer, so lines keep
// the order in which they were written; the error side flushes at once.
class LogSession {
public:
    explicit LogSession(const std::filesystem::path& file = "ravelmark.log");
    ~LogSession();
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;

    bool isOpen() const { return m_file.is_open(); }

private:
    std::ofstream m_file;
    std::streambuf* m_previousOut = nullptr;
    std::streambuf* m_previousErr = nullptr;
    std::ios::fmtflags m_previousOutFlags{};
};

// The file descriptor the crash handlers write to, or -1 when the log is not open. Async-signal
// safe to read.
int logFileDescriptor();
