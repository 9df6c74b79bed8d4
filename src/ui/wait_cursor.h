#pragma once

#include <QtGlobal>

// The wait cursor over every window of the program while it lives: long operations run on the
// user-interface thread, so the cursor is what tells the user the window is busy, not dead.
// Message boxes and the folder picker shown meanwhile get the normal cursor (QtPlatform).
class WaitCursor final {
public:
    WaitCursor();
    ~WaitCursor();
    Q_DISABLE_COPY_MOVE(WaitCursor)
};
