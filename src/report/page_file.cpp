#include "report/page_file.h"

#include <iostream>

bool pageCommitted(AtomicFile::Result result, const PageFileErrors& errors) {
    switch (result) {
        case AtomicFile::Result::Committed:
            return true;
        case AtomicFile::Result::WriteFailed:
            std::cerr << errors.writeFailed << '\n';
            return false;
        case AtomicFile::Result::OpenFailed:
        case AtomicFile::Result::RenameFailed:
            break;
    }
    std::cerr << errors.openFailed << '\n';
    return false;
}
