#include "app/dialog_module.h"

// This build has no dialog: every run goes on without one, and a run that needs it says so.
std::optional<int> runInDialogModule(int, char**) {
    return std::nullopt;
}
