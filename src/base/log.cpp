#include "base/log.h"

#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A second descriptor on the log, opened for appending, so a signal handler can add its line
// after whatever the stream buffer already wrote without touching the buffer.
volatile int g_crashDescriptor = -1;

}  // namespace

std::ostream& beginLogLine(LogTag tag) {
    switch (tag) {
        case LogTag::Info: return std::cout << "[INFO] ";
        case LogTag::Debug: return std::cerr << "[DEBUG] ";
        case LogTag::Warn: return std::cerr << "[WARN] ";
        case LogTag::Warning: return std::cerr << "[WARNING] ";
        case LogTag::Error: return std::cerr << "[ERROR] ";
        case LogTag::ErrorTitleCase: return std::cerr << "[Error] ";
        case LogTag::Fatal: return std::cerr << "[FATAL] ";
        case LogTag::FatalError: return std::cerr << "[FATAL ERROR] ";
        case LogTag::Detail: break;
    }
    return std::cerr;
}

void logBlankLine() { std::cout << '\n'; }

void logFromCrashHandler(const char* text) {
    // Without a log file the error stream was never redirected: the line goes to the terminal.
    const int descriptor = g_crashDescriptor >= 0 ? g_crashDescriptor : STDERR_FILENO;
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

LogSession::LogSession(const std::filesystem::path& file) {
    m_file.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    // Only the failure is told on the inherited error stream: standard output carries nothing but
    // what a scheduled run reports (the written pages), so success stays silent.
    if (!m_file.is_open()) {
        std::cerr << "[INFO] Failed to open log file.\n";
        return;
    }
    m_previousOut = std::cout.rdbuf(m_file.rdbuf());
    m_previousErr = std::cerr.rdbuf(m_file.rdbuf());
    // Every line reaches the file at once, so a crash handler (which may not flush a stream)
    // finds the log complete up to the crash. The program logs few lines; this costs nothing.
    m_previousOutFlags = std::cout.flags();
    std::cout.setf(std::ios::unitbuf);
    g_crashDescriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

LogSession::~LogSession() {
    if (!m_file.is_open()) return;
    std::cout.flush();
    std::cerr.flush();
    std::cout.flags(m_previousOutFlags);
    std::cout.rdbuf(m_previousOut);
    std::cerr.rdbuf(m_previousErr);
    const int descriptor = g_crashDescriptor;
    g_crashDescriptor = -1;
    if (descriptor >= 0) ::close(descriptor);
    m_file.close();
}
