#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Sends std::cout and std::cerr into one buffer while it lives, as the log file does.
class CapturedLog {
public:
    CapturedLog() : m_out(std::cout.rdbuf(m_buffer.rdbuf())), m_err(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    ~CapturedLog() {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string text() const { return m_buffer.str(); }
    bool contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_out;
    std::streambuf* m_err;
};
