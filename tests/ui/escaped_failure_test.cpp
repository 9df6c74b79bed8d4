/*
 * Checks that an exception thrown inside a guarded handler closes the dialog and is kept for one
 * later rethrow.
 */
#include "ui/escaped_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QDialog>

#include "ui/dialog_fixture.h"

TEST(EscapedFailure, AFailureNoHandlerReportsClosesTheDialogAndIsRethrownOnce) {
    QDialog dialog;
    showActive(dialog);
    const auto handler = guardedHandler(&dialog, [] { throw std::runtime_error("lost in a handler"); });
    EXPECT_NO_THROW(handler());
    // The first failure is the one rethrown.
    guardedHandler(&dialog, [] { throw 42; })();
    // The close is only queued by the handler, so events must run before visibility is checked.
    processPendingEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_THROW(
        {
            try {
                rethrowEscapedFailure();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "lost in a handler");
                throw;
            }
        },
        std::runtime_error);
    // The rethrow above used up the stored failure.
    EXPECT_NO_THROW(rethrowEscapedFailure());
}
