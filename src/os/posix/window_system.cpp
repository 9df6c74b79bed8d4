/*
 * Takes a non-empty DISPLAY or WAYLAND_DISPLAY as the sign of a window system, without trying to
 * connect.
 */
#include "os/window_system.h"

#include <cstdlib>

namespace os {

namespace {

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool windowSystemAvailable() {
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY");
}

}  // namespace os
