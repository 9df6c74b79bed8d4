#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/application.h"
#include "base/console_platform.h"
#include "base/platform.h"
#include "ui/dialog_main.h"
#include "ui/escaped_failure.h"
#include "ui/main_dialog.h"
#include "ui/qt_platform.h"
#include "ui/qt_translation.h"

// The program with its dialog, loaded by the executable when a run may need Qt.
extern "C" __attribute__((visibility("default"))) int lampwrightDialogMain(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    // Without a display every box goes to the terminal; the dialog itself draws offscreen, which
    // the executable made sure Qt was told to do before it loaded this module.
    const bool console = displayUnavailable();
    std::unique_ptr<QApplication> application;
    // Qt switches the C library to the user's locale; numbers the program writes keep the
    // decimal point whatever it is.
    const auto startQt = [&] {
        application = std::make_unique<QApplication>(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        useJapaneseQtTexts(*application);
    };
    QtPlatform qtPlatform;
    if (!console) {
        startQt();
        setPlatform(&qtPlatform);
    }

    const auto runDialog = [&] {
        if (!application) startQt();
        CLampwrightDlg dialog;
        qtPlatform.setDialog(&dialog);
        dialog.exec();
        qtPlatform.setDialog(nullptr);
        rethrowEscapedFailure();
    };
    const int exitCode = runApplication(arguments, runDialog);
    setPlatform(nullptr);
    return exitCode;
}
