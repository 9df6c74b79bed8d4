#include "base/log.h"

#include <atomic>
#include <iostream>
#include <string_view>
#include <system_error>

#include "os/utf8_path.h"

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

FileStreamBuffer::FileStreamBuffer(os::File& file) : m_file(file) {
    setp(m_block.data(), m_block.data() + m_block.size());
}

FileStreamBuffer::~FileStreamBuffer() {
    writeOut();
}

FileStreamBuffer::int_type FileStreamBuffer::overflow(int_type character) {
    if (!writeOut()) return traits_type::eof();
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

int FileStreamBuffer::sync() {
    return writeOut() ? 0 : -1;
}

bool FileStreamBuffer::writeOut() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_block.data(), m_block.data() + m_block.size());
    std::error_code error;
    return pending.empty() || m_file.write(pending, error);
}

LogSession::LogSession(const std::filesystem::path& file) {
    std::error_code error;
    m_file = os::File::openForRewriting(file, error);
    // Only the failure is told on the inherited error stream: standard output carries nothing but
    // what a scheduled run reports (the written pages), so success stays silent.
    if (!m_file.isOpen()) {
        std::cerr << "[INFO] Failed to open log file.\n";
        if (error == std::errc::too_many_symbolic_link_levels || error == std::errc::invalid_argument) {
            std::cerr << os::utf8FromPath(file)
                      << " is a link, a FIFO or a device, not a file of its own: it is left alone and this run "
                         "keeps no log file.\n";
        }
        return;
    }
    m_buffer.emplace(m_file);
    m_previousOut = std::cout.rdbuf(&*m_buffer);
    m_previousErr = std::cerr.rdbuf(&*m_buffer);
    // Every line reaches the file at once, so a crash handler (which may not flush a stream)
    // finds the log complete up to the crash. The program logs few lines; this costs nothing.
    m_previousOutFlags = std::cout.flags();
    std::cout.setf(std::ios::unitbuf);
    g_crashFile = &m_file;
}

LogSession::~LogSession() {
    if (!m_file.isOpen()) return;
    std::cout.flush();
    std::cerr.flush();
    std::cout.flags(m_previousOutFlags);
    std::cout.rdbuf(m_previousOut);
    std::cerr.rdbuf(m_previousErr);
    g_crashFile = nullptr;
    m_buffer.reset();
    std::error_code ignored;
    m_file.close(ignored);
}
