/*
 * Routes message boxes to whichever platform is installed at the moment of the call. The box
 * builders only fill in a request, and the show functions pass it to platform(), so a box can also
 * be built first and shown later.
 */
#include "base/platform.h"

#include "base/console_platform.h"
#include "base/display_text.h"

namespace {

// Not owned: whoever installed it must reset it before destroying it.
Platform* g_installed = nullptr;

}  // namespace

Platform& platform() {
    // Built on the first call, so it is ready however early a message is shown.
    static ConsolePlatform console;
    return g_installed != nullptr ? *g_installed : console;
}

void setPlatform(Platform* implementation) { g_installed = implementation; }

namespace {

MessageBoxRequest boxOf(const std::string& text, const std::string& caption, MessageIcon icon, MessageOwner owner) {
    MessageBoxRequest request;
    // Only the text is shortened; the caption passes unchanged, and fields not set here keep the
    // defaults of MessageBoxRequest.
    request.text = shortenLongLines(text);
    request.caption = caption;
    request.icon = icon;
    request.owner = owner;
    return request;
}

}  // namespace

MessageBoxRequest errorBox(const std::string& text, MessageOwner owner) {
    return boxOf(text, "エラー", MessageIcon::Error, owner);
}

MessageBoxRequest warningBox(const std::string& text, const std::string& caption, MessageOwner owner) {
    return boxOf(text, caption, MessageIcon::Warning, owner);
}

MessageResult showError(const std::string& text, MessageOwner owner) {
    return platform().showMessage(errorBox(text, owner));
}

MessageResult showWarning(const std::string& text, const std::string& caption, MessageOwner owner) {
    return platform().showMessage(warningBox(text, caption, owner));
}

void showInDialog(MessageBoxRequest box) {
    // `box` is a copy, so the caller's request keeps its owner; the user's answer is dropped.
    box.owner = MessageOwner::Dialog;
    platform().showMessage(box);
}
