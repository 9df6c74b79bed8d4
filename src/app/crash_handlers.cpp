#include "app/crash_handlers.h"

#include <exception>
#include <iostream>

#include "base/log.h"
#include "base/platform.h"
#include "os/crash_signals.h"
#include "os/file.h"

namespace {

constexpr const char* kFatalCaption = "致命的なエラー";

// Lower-case hexadecimal without leading zeros, or eight upper-case digits; no allocation.
void formatHex(unsigned value, bool eightUpper, char* out) {
    const char* digits = eightUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[8];
    int count = 0;
    do {
        reversed[count++] = digits[value & 0xF];
        value >>= 4;
    } while ((eightUpper && count < 8) || (!eightUpper && value != 0));
    for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    out[count] = '\0';
}

// Only async-signal-safe calls: the box goes to the terminal in its console form, since no
// window system can be trusted from inside a crashed process.
void onFatalSignal(unsigned code) {
    char hex[12];
    formatHex(code, false, hex);
    logFromCrashHandler("[FATAL] Unhandled exception. code=0x");
    logFromCrashHandler(hex);
    logFromCrashHandler("\n");
    formatHex(code, true, hex);
    os::writeToStandardError("[致命的なエラー] 予期せぬ致命的なエラーが発生しました (コード 0x");
    os::writeToStandardError(hex);
    os::writeToStandardError(
        ")。\nアプリケーションを終了します。\n\n詳細は ravelmark.log を確認してください。\n");
}

[[noreturn]] void onTerminate() {
    std::cout.flush();
    logLine(LogTag::Fatal, "std::terminate called.");
    MessageBoxRequest box;
    box.text = "予期せぬ致命的なエラーが発生しました。\nアプリケーションを終了します。\n\n詳細は ravelmark.log を確認してください。";
    box.caption = kFatalCaption;
    box.icon = MessageIcon::Error;
    box.owner = MessageOwner::None;
    platform().showMessage(box);
    // The terminate path has already said everything.
    os::abortWithoutHandler();
}

}  // namespace

void installCrashHandlers() {
    std::set_terminate(onTerminate);
    os::onFatalSignals(onFatalSignal);
}
