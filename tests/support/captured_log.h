#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "support/path_text.h"

// Sends std::cout and std::cerr into one buffer while it lives, as the log file does. Its text,
// and a fragment looked for in it, write the system's path separators as "/" (withSlashes): the
// log names the paths the program joined as the system joins them.
class CapturedLog {
public:
    CapturedLog() : m_out(std::cout.rdbuf(m_buffer.rdbuf())), m_err(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    ~CapturedLog() {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string text() const { return withSlashes(m_buffer.str()); }
    bool contains(const std::string& fragment) const {
        return text().find(withSlashes(fragment)) != std::string::npos;
    }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_out;
    std::streambuf* m_err;
};
