#include "base/log.h"

#include <atomic>
#include <iostream>
#include <system_error>

namespace {

// The open session's crash handle, for the crash handlers; null without one.
std::atomic<os::File*> g_crashFile = nullptr;
static_assert(std::atomic<os::File*>::is_always_lock_free, "a crash handler may not wait for a lock");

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
    os::File* file = g_crashFile.load();
    if (file == nullptr) {
        os::writeToStandardError(text);
        return;
    }
    std::error_code ignored;
    file->write(text, ignored);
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
    m_crashFile = os::File::openForAppending(file);
    if (m_crashFile.isOpen()) g_crashFile = &m_crashFile;
}

LogSession::~LogSession() {
    if (!m_file.is_open()) return;
    std::cout.flush();
    std::cerr.flush();
    std::cout.flags(m_previousOutFlags);
    std::cout.rdbuf(m_previousOut);
    std::cerr.rdbuf(m_previousErr);
    g_crashFile = nullptr;
    std::error_code ignored;
    m_crashFile.close(ignored);
    m_file.close();
}
