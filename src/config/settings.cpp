#include "config/settings.h"

#include <ctime>

ProcessSettings& processSettings() {
    static ProcessSettings instance = [] {
        ProcessSettings state;
        state.current = defaultSettings();
        return state;
    }();
    return instance;
}

Settings defaultSettings() {
    Settings record;
    record.startDate = static_cast<std::int64_t>(std::time(nullptr));
    record.endDate = record.startDate;
    return record;
}
