#pragma once

#include <system_error>

struct sqlite3;

// The status of a data-access step: success is code 0 in the system category, every failure a
// POSIX errno value in the generic category (5 when nothing more specific fits). A step that
// gives a value returns it as an Expected whose failure carries this status; a step that only
// fills in what it is handed returns the status alone.
using FetchStatus = std::error_code;

FetchStatus fetchSuccess();
FetchStatus fetchFailure(int errnoValue = 5);

// Maps an SQLite result code to a status and logs "<prefix><sqlite message>" to the error log.
// An unknown code gives success (code 0); readers turn that into orFailure().
FetchStatus sqliteStatus(int sqliteResult, sqlite3* db);

// A failed step never reports success: code 0 becomes the general I/O failure.
FetchStatus orFailure(FetchStatus status);
