/*
 * Reduces the result of an atomic file commit to success or failure, logging the caller's message
 * for a failure; a failed rename shares the message for a failed open.
 */
#include "report/page_file.h"


#include "base/log.h"

bool pageCommitted(AtomicFile::Result result, const PageFileErrors& errors) {
    switch (result) {
        case AtomicFile::Result::Committed:
            return true;
        case AtomicFile::Result::WriteFailed:
            logLine(LogTag::Detail, errors.writeFailed);
            return false;
        case AtomicFile::Result::OpenFailed:
        case AtomicFile::Result::RenameFailed:
            break;
    }
    logLine(LogTag::Detail, errors.openFailed);
    return false;
}
