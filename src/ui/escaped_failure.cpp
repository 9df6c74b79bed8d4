/*
 * Keeps one exception in a global from the handler that let it out until the dialog's run is over.
 */
#include "ui/escaped_failure.h"

#include <QMetaObject>
#include <QWidget>

namespace {

std::exception_ptr g_escapedFailure;

}  // namespace

void keepEscapedFailure(std::exception_ptr failure, QWidget* widget) {
    if (!g_escapedFailure) g_escapedFailure = std::move(failure);
    if (widget != nullptr) {
        QWidget* window = widget->window();
        QMetaObject::invokeMethod(
            window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void rethrowEscapedFailure() {
    if (!g_escapedFailure) return;
    // The exchange empties the slot before throwing, so a second call simply returns.
    std::rethrow_exception(std::exchange(g_escapedFailure, nullptr));
}
