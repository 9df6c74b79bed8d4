#include "app/crash_handlers.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include <unistd.h>

#include "base/log.h"
#include "base/platform.h"

namespace {

constexpr const char* kFatalCaption = "致命的なエラー";

void writeAll(int descriptor, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int descriptor, const char* text) { writeAll(descriptor, text, std::strlen(text)); }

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
void onFatalSignal(int signalNumber) {
    char hex[12];
    formatHex(static_cast<unsigned>(signalNumber), false, hex);
    logFromCrashHandler("[FATAL] Unhandled exception. code=0x");
    logFromCrashHandler(hex);
    logFromCrashHandler("\n");
    formatHex(static_cast<unsigned>(signalNumber), true, hex);
    writeText(STDERR_FILENO, "[致命的なエラー] 予期せぬ致命的なエラーが発生しました (コード 0x");
    writeText(STDERR_FILENO, hex);
    writeText(STDERR_FILENO, ")。\nアプリケーションを終了します。\n\n詳細は ravelmark.log を確認してください。\n");
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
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
    // abort() raises SIGABRT; the terminate path has already said everything.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void installCrashHandlers() {
    std::set_terminate(onTerminate);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signalNumber, onFatalSignal);
}
