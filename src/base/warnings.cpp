/*
 * Collects warnings in one list behind a mutex and hands them over by emptying it.
 */
#include "base/warnings.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "base/platform.h"
#include "base/text_encoding.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_warnings;

}  // namespace

void addWarning(const std::string& text) {
    std::lock_guard lock(g_mutex);
    // A linear search keeps the order of arrival while dropping repeats.
    if (std::find(g_warnings.begin(), g_warnings.end(), text) == g_warnings.end()) g_warnings.push_back(text);
}

std::size_t warningCount() {
    std::lock_guard lock(g_mutex);
    return g_warnings.size();
}

std::vector<std::string> takeWarnings() {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_warnings, {});
}

bool showWarnings(const std::string& heading) {
    // Taken out first, so the lock is not held while the box is made; a warning added meanwhile
    // waits for the next call.
    const std::vector<std::string> warnings = takeWarnings();
    if (warnings.empty()) return false;
    std::string body;
    for (const std::string& warning : warnings) body.append("・").append(warning).append("\n\n");
    // addWarning stores texts unchecked, so invalid bytes are replaced here.
    showWarning(heading + utf8Lossy(body));
    return true;
}

std::string toDisplayText(const char* text) {
    if (text == nullptr) return {};
    const std::string_view view(text);
    if (isValidUtf8(view)) return std::string(view);
    return cp932ToUtf8(view).value_or(std::string());
}
