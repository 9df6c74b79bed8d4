/*
 * Runs a callback with TZ set to another zone, then puts the earlier value back, or removes the
 * variable if it was not set.
 */
#include "support/time_zone.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

void setZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

}  // namespace

void inTimeZone(const char* zone, const std::function<void()>& body) {
    std::optional<std::string> previous;
    // Copied, since a later setenv may overwrite the text getenv points to.
    if (const char* current = std::getenv("TZ")) previous = current;
    setZone(zone);
    body();
    if (previous) {
        setZone(previous->c_str());
    } else {
        unsetenv("TZ");
        tzset();
    }
}
