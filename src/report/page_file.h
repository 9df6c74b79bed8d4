#pragma once

#include <string>

#include "base/atomic_file.h"

// The log lines of a page whose file could not be committed: writing it failed, or it could not
// be created or put in place (a folder or a read-only entry under the page's name only shows when
// the page takes its place).
struct PageFileErrors {
    std::string writeFailed;
    std::string openFailed;
};

// True when the page's file was committed; otherwise logs the matching line of `errors`.
bool pageCommitted(AtomicFile::Result result, const PageFileErrors& errors);
