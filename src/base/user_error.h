#pragma once

#include <stdexcept>
#include <string>

#include "base/display_text.h"

// A failure that stops an operation. what() is the complete user message (UTF-8), with lines
// of outside text (paths) cut to a length a box and the log can hold; only the top of an
// operation (instant mode, a button handler) catches it and shows it.
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& message) : std::runtime_error(shortenLongLines(message)) {}
};
