#include <gtest/gtest.h>

#include <clocale>

#include <QApplication>
#include <QString>

#include "ui/qt_translation.h"

namespace {

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform tells of every window request it cannot carry out as a desktop would.
void dropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    g_qtHandler(type, context, message);
}

}  // namespace

// One QApplication for the whole program: Qt allows only one per process. Tests draw offscreen
// unless told otherwise (CTest sets it too, test discovery does not).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtHandler = qInstallMessageHandler(dropOffscreenNotices);
    QApplication application(argc, argv);
    // Qt switches the C library to the user's locale; the program keeps the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    useJapaneseQtTexts(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
