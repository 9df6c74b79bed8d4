/*
 * Opens real message boxes and folder pickers and inspects them while they are modal. Such a call
 * blocks until its window closes, so a repeating timer is started beforehand; its callback runs in
 * the window's event loop, records the cursor or the button texts, and closes the window so that
 * the call can return.
 */
#include "ui/qt_platform.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "ui/dialog_fixture.h"
#include "ui/wait_cursor.h"

namespace {

// Runs `open` (which shows a modal window) and closes that window as soon as it shows; returns
// the cursor shape the program showed meanwhile (-1 for none).
int cursorWhileOpen(const std::function<void()>& open) {
    // Stays -2 if no modal window was seen, which matches neither "no cursor" nor a Qt cursor
    // shape.
    int shape = -2;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A tick can come before the window is up; the next one tries again.
        if (modal == nullptr) return;
        const QCursor* cursor = QApplication::overrideCursor();
        shape = cursor == nullptr ? -1 : cursor->shape();
        modal->close();
    });
    closer.start(20);
    open();
    return shape;
}

}  // namespace

TEST(QtPlatform, BoxesAndThePickerShowTheNormalCursorDuringALongOperation) {
    QtPlatform qtPlatform;
    const WaitCursor wait;
    MessageBoxRequest box;
    box.text = "HTMLの生成に成功しました。";
    box.caption = "Lampwright";
    box.icon = MessageIcon::Information;
    EXPECT_EQ(cursorWhileOpen([&] { qtPlatform.showMessage(box); }), Qt::ArrowCursor);
    EXPECT_EQ(cursorWhileOpen(
                  [&] { EXPECT_EQ(qtPlatform.pickFolder("フォルダを選択してください", "."), std::nullopt); }),
              Qt::ArrowCursor);
    // The wait cursor must be back after both windows, so it may only be hidden while they show.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

// Qt's own texts speak the dialog's language whatever the system's: the question's buttons and
// the folder picker's.
TEST(QtPlatform, TheStandardButtonsAndThePickerAreJapanese) {
    QtPlatform qtPlatform;
    QStringList texts;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        for (const QAbstractButton* button : modal->findChildren<QAbstractButton*>()) texts << button->text();
        modal->close();
    });
    reader.start(20);
    MessageBoxRequest question;
    question.text = "保存しますか？";
    question.buttons = MessageButtons::YesNoCancel;
    question.defaultButton = MessageResult::Cancel;
    qtPlatform.showMessage(question);
    // filter() matches parts of a text, so a label with a shortcut letter added still counts.
    EXPECT_TRUE(texts.filter("はい").size() == 1 && texts.filter("いいえ").size() == 1) << texts.join('|').toStdString();
    EXPECT_EQ(texts.filter("キャンセル").size(), 1) << texts.join('|').toStdString();
    // Otherwise the question's own cancel button would count towards the picker's check.
    texts.clear();
    qtPlatform.pickFolder("フォルダを選択してください", ".");
    EXPECT_EQ(texts.filter("キャンセル").size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter("Cancel").isEmpty()) << texts.join('|').toStdString();
}
