#pragma once

#include <exception>
#include <utility>

class QWidget;

// A failure that no handler reports must not unwind through Qt's event loop. It ends the dialog
// instead, to be reported as an unexpected error once the dialog's run is over: the window of
// `widget` closes, and whoever ran the dialog rethrows the failure after the run (the first one
// kept wins).
void keepEscapedFailure(std::exception_ptr failure, QWidget* widget);
// Rethrows the kept failure, if any, and forgets it.
void rethrowEscapedFailure();

// `handler` as a slot (taking none of the signal's arguments) that keeps whatever it lets out.
template <class Handler>
auto guardedHandler(QWidget* widget, Handler handler) {
    return [widget, handler = std::move(handler)] {
        try {
            handler();
        } catch (...) {
            // Everything: Qt's event loop must never be unwound, whatever was thrown.
            keepEscapedFailure(std::current_exception(), widget);
        }
    };
}
