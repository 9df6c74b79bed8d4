#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>

#include "os/file.h"

// A stream buffer that hands its bytes to one open file, a block at a time and at every flush.
class FileStreamBuffer : public std::streambuf {
public:
    explicit FileStreamBuffer(os::File& file);
    ~FileStreamBuffer() override;
    FileStreamBuffer(const FileStreamBuffer&) = delete;
    FileStreamBuffer& operator=(const FileStreamBuffer&) = delete;

protected:
    int_type overflow(int_type character) override;
    int sync() override;

private:
    bool writeOut();

    os::File& m_file;
    std::array<char, 4096> m_block{};
};

// The run's log, "ravelmark.log" in the working folder, emptied at every start. While a
// LogSession lives, std::cout and std::cerr both write into the one file buffer, so lines keep
// the order in which they were written; the error side flushes at once. The log is written only
// through its own name: a link, a FIFO or a device standing there is left alone and the run goes
// on without a log file.
class LogSession {
public:
    explicit LogSession(const std::filesystem::path& file = "ravelmark.log");
    ~LogSession();
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;

    bool isOpen() const { return m_file.isOpen(); }

private:
    // The one handle on the log: the stream buffer writes through it, and so does a crash handler,
    // after whatever the buffer last flushed.
    os::File m_file;
    std::optional<FileStreamBuffer> m_buffer;
    std::streambuf* m_previousOut = nullptr;
    std::streambuf* m_previousErr = nullptr;
    std::ios::fmtflags m_previousOutFlags{};
};

// The level tag a log line begins with. The log has kept both spellings of the error tag and
// both warning tags since its first version; readers of old logs grep for them as they are.
enum class LogTag {
    Info,            // "[INFO] ", the only level written through standard output
    Debug,           // "[DEBUG] "
    Warn,            // "[WARN] "
    Warning,         // "[WARNING] "
    Error,           // "[ERROR] "
    ErrorTitleCase,  // "[Error] "
    Fatal,           // "[FATAL] "
    FatalError,      // "[FATAL ERROR] "
    Detail,          // no tag: a detail line of the entry before it, or a line with a tag of its own text
};

// The stream a line of `tag` goes through, with the tag already written.
std::ostream& beginLogLine(LogTag tag);

// Writes one log line: the tag, then each part as `<<` writes it, then a line end. Only the
// thread that runs the operation logs; worker threads hand their failures back instead.
template <typename... Parts>
void logLine(LogTag tag, const Parts&... parts) {
    (beginLogLine(tag) << ... << parts) << '\n';
}

// An empty line on the information side, which sets a new phase of a run apart.
void logBlankLine();

// Writes `text` to the log without allocating or locking, for the crash handlers: to the log
// file while one is open, else to the original standard error. Async-signal safe.
void logFromCrashHandler(const char* text);
