#include "base/log.h"

#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A second descriptor on the log, opened for appending, so a signal handler can add its line
// after whatever the stream buffer already wrote without touching the buffer.
volatile int g_crashDescriptor = -1;

}  // namespace

int logFileDescriptor() { return g_crashDescriptor; }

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
