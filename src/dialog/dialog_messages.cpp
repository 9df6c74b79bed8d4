#include "dialog/dialog_messages.h"

#include <cstddef>

#include "base/display_text.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/warnings.h"
#include "config/settings.h"

namespace {

void showDialogBox(const std::string& text, MessageIcon icon) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = kApplicationTitle;
    request.icon = icon;
    request.owner = MessageOwner::Dialog;
    platform().showMessage(request);
}

// The first `units` UTF-16 units of valid UTF-8 `text`, back in UTF-8. A character cut in half
// (the first of its two units kept) is written as "?", as a lone half converts.
std::string firstUtf16Units(const std::string& text, std::size_t units) {
    std::size_t counted = 0;
    std::size_t at = 0;
    while (at < text.size() && counted < units) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 4 && counted + 2 > units) return text.substr(0, at) + "?";
        counted += length == 4 ? 2 : 1;
        at += length;
    }
    return text.substr(0, at);
}

// Boxes of settings.cfg's date errors show at most 1024 characters of the error's text, counted
// in UTF-16 units as the dialog's toolkit counted them; other errors show theirs in full.
std::string truncatedErrorText(const std::string& text) {
    return firstUtf16Units(toDisplayText(text), 1024);
}

void reportSaveError(const std::string& what) {
    logLine(LogTag::Error, "Exception while saving settings: ", what);
    showDialogError("設定の読み取り・保存中にエラーが発生しました。\n\n" + toDisplayText(what));
}

}  // namespace

void showDialogError(const std::string& text) {
    showDialogBox(text, MessageIcon::Error);
}

void showDialogInformation(const std::string& text) {
    showDialogBox(text, MessageIcon::Information);
}

void reportSaveFailure(const Failure& failure) {
    if (isSettingsDateFailure(failure)) {
        logLine(LogTag::Error, "MFC exception while saving settings");
        showDialogError("設定の読み取り・保存中に内部エラーが発生しました。\n\n" + truncatedErrorText(failure.detail));
    } else {
        reportSaveError(shortenLongLines(failure.detail));
    }
}

void reportSaveFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        reportSaveError(error.what());
    } catch (...) {
        // Whatever else a save lets out still ends in a box, and the dialog stays.
        logLine(LogTag::Error, "Unknown exception while saving settings");
        showDialogError("設定の読み取り・保存中に未知のエラーが発生しました。");
    }
}

void reportHtmlOutputFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        logLine(LogTag::Error, error.what());
        showDialogError("処理中に以下のエラーが発生しました。\n【エラー詳細】\n" +
                        toDisplayText(error.what()));
    } catch (...) {
        // Whatever else a run lets out still ends in a box, and the dialog stays.
        logLine(LogTag::Error, "HTML generation error (Unknown)");
        showDialogError("未知の致命的なエラーが発生しました。");
    }
}

void reportSnapshotFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        logLine(LogTag::Error, error.what());
        showDialogError("処理中にエラーが発生しました。\n\n" + toDisplayText(error.what()));
    } catch (...) {
        // Whatever else a snapshot lets out still ends in a box, and the dialog stays.
        showDialogError("未知のエラーが発生しました。");
    }
}
