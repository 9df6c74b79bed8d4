#include "os/window_system.h"

#include <windows.h>

namespace os {

// A process in the interactive window station ("WinSta0") can show windows; a service or a
// scheduled task run without a logged-on session gets another, whose windows nobody sees.
bool windowSystemAvailable() {
    const HWINSTA station = GetProcessWindowStation();
    if (station == nullptr) return false;
    wchar_t name[64] = {};
    if (!GetUserObjectInformationW(station, UOI_NAME, name, sizeof name, nullptr)) return false;
    return lstrcmpiW(name, L"WinSta0") == 0;
}

}  // namespace os
