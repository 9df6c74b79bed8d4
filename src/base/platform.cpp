#include "base/platform.h"

#include "base/console_platform.h"
#include "base/display_text.h"

namespace {

Platform* g_installed = nullptr;

}  // namespace

Platform& platform() {
    static ConsolePlatform console;
    return g_installed != nullptr ? *g_installed : console;
}

void setPlatform(Platform* implementation) { g_installed = implementation; }

MessageResult showError(const std::string& text, MessageOwner owner) {
    MessageBoxRequest request;
    request.text = shortenLongLines(text);
    request.caption = "エラー";
    request.icon = MessageIcon::Error;
    request.owner = owner;
    return platform().showMessage(request);
}

MessageResult showWarning(const std::string& text, const std::string& caption, MessageOwner owner) {
    MessageBoxRequest request;
    request.text = shortenLongLines(text);
    request.caption = caption;
    request.icon = MessageIcon::Warning;
    request.owner = owner;
    return platform().showMessage(request);
}
