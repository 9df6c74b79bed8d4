#pragma once

namespace os {

// Whether the session the process runs in has a window system to show windows on (on POSIX
// desktops, an X or a Wayland display).
bool windowSystemAvailable();

}  // namespace os
