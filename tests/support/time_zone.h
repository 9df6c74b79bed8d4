#pragma once

#include <functional>

// Runs `body` with the local time in `zone` (a name of the tz database, "Europe/Berlin"), then
// puts the process's zone back. Where a process cannot change its zone (Windows), a zone other
// than the one the process started in runs `body` in a child process started in that zone: its
// failures fail the calling test, and anything it changes stays in the child.
void inTimeZone(const char* zone, const std::function<void()>& body);
