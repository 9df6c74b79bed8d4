/*
 * Turns the reason a fixture is missing into a yes or no, printing that reason.
 */
#include "support/system_fixtures.h"

#include <cstdio>

bool canSetUp(SystemFixture fixture) {
    const std::optional<std::string_view> missing = missingFixture(fixture);
    if (!missing) return true;
    // A string_view need not end in a null character, so its length bounds the output.
    std::printf("A case is skipped: %.*s.\n", static_cast<int>(missing->size()), missing->data());
    return false;
}
