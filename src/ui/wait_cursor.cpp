#include "ui/wait_cursor.h"

#include <QApplication>
#include <QCursor>

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window system sees the new cursor only when Qt flushes its requests, which the event
    // loop does; the operation that follows keeps the loop away until it ends.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}
