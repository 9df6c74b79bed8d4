/*
 * Turns failures and plain texts into message boxes owned by the dialog. Each report function
 * takes a captured exception, rethrows it inside a try block so that the catch clauses can choose
 * a text by type, and hands that text to showDialogError. The pointer must hold an exception, as
 * rethrowing a null one is undefined behaviour.
 */
#include "ui/dialog_messages.h"


#include <QString>

#include "base/log.h"
#include "base/platform.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "ui/qt_text.h"

namespace {

void showDialogBox(const std::string& text, MessageIcon icon) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = kApplicationTitle;
    request.icon = icon;
    request.owner = MessageOwner::Dialog;
    platform().showMessage(request);
}

// Boxes of settings.cfg's date errors show at most 1024 characters of the error's text, UTF-16
// units as Qt counts them; other errors show theirs in full.
std::string truncatedErrorText(const std::exception& error) {
    // The cut is made on the QString because a std::string counts bytes: 1500 kana come back as
    // 1024 kana, which are 3072 bytes of UTF-8.
    return fromQString(toQString(toDisplayText(error.what())).left(1024));
}

}  // namespace

void showDialogError(const std::string& text) {
    showDialogBox(text, MessageIcon::Error);
}

void showDialogInformation(const std::string& text) {
    showDialogBox(text, MessageIcon::Information);
}

// SettingsDateError is itself a std::exception, so its clause has to stand first; behind the
// general one it would never be reached.
void reportSaveFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SettingsDateError& error) {
        logLine(LogTag::Error, "MFC exception while saving settings");
        showDialogError("設定の読み取り・保存中に内部エラーが発生しました。\n\n" +
                        truncatedErrorText(error));
    } catch (const std::exception& error) {
        logLine(LogTag::Error, "Exception while saving settings: ", error.what());
        showDialogError("設定の読み取り・保存中にエラーが発生しました。\n\n" + toDisplayText(error.what()));
    } catch (...) {
        logLine(LogTag::Error, "Unknown exception while saving settings");
        showDialogError("設定の読み取り・保存中に未知のエラーが発生しました。");
    }
}

void reportHtmlOutputFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SettingsDateError& error) {
        showDialogError("内部処理でエラーが発生しました。\n【エラー詳細】\n" + truncatedErrorText(error));
    } catch (const std::exception& error) {
        logLine(LogTag::Error, error.what());
        showDialogError("処理中に以下のエラーが発生しました。\n【エラー詳細】\n" +
                        toDisplayText(error.what()));
    } catch (...) {
        logLine(LogTag::Error, "HTML generation error (Unknown)");
        showDialogError("未知の致命的なエラーが発生しました。");
    }
}

// A SettingsDateError has no clause of its own here, so it takes the std::exception path and its
// text is shown uncut.
void reportSnapshotFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        logLine(LogTag::Error, error.what());
        showDialogError("処理中にエラーが発生しました。\n\n" + toDisplayText(error.what()));
    } catch (...) {
        showDialogError("未知のエラーが発生しました。");
    }
}
