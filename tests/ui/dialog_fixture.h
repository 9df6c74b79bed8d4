#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "dialog/dialog_fixture.h"
#include "ui/main_dialog.h"

// The named child of `parent`; fails the test when there is none.
template <class Widget>
Widget* child(const QWidget& parent, const char* objectName) {
    auto* widget = parent.findChild<Widget*>(objectName);
    EXPECT_NE(widget, nullptr) << objectName;
    return widget;
}

// Shows a top-level widget and gives it the keyboard, as the user's desktop would.
inline void showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Clicks a check box or radio on its indicator: a box stretched by its layout takes clicks only
// on its indicator and text.
inline void clickBox(QWidget* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// Lets queued requests (a posted close) run.
inline void processPendingEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The Qt dialog's tests start from a fresh process state.
class DialogTest : public DialogStateTest {
protected:
    // The main dialog on the live settings, shown and active.
    std::unique_ptr<CLampwrightDlg> openDialog() {
        auto dialog = std::make_unique<CLampwrightDlg>();
        showActive(*dialog);
        return dialog;
    }
};
