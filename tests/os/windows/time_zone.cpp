#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

// Under Wine a process keeps the Windows zone Wine matched to its TZ as it started, and a process
// it starts keeps that zone too, whatever TZ it is given. So the Windows tests run once per zone
// the tests use (LAMPWRIGHT_TEST_ZONES, from tests/CMakeLists.txt), and each pass runs the cases
// of its own zone.
namespace {

// The zone this process started in.
const std::string& startZone() {
    static const std::string zone = [] {
        const char* variable = std::getenv("TZ");
        return std::string(variable != nullptr ? variable : "");
    }();
    return zone;
}

bool aPassRunsIn(const std::string& zone) {
    std::istringstream zones(LAMPWRIGHT_TEST_ZONES);
    for (std::string pass; std::getline(zones, pass, ',');)
        if (pass == zone) return true;
    return false;
}

}  // namespace

void inTimeZone(const char* zone, const std::function<void()>& body) {
    if (startZone() == zone) {
        body();
        return;
    }
    if (!aPassRunsIn(zone)) {
        ADD_FAILURE() << "No pass of the Windows tests runs in " << zone
                      << ": add it to the test zones of tests/CMakeLists.txt";
        return;
    }
    std::printf("A case is skipped: this process keeps the zone it started in, %s; the pass in %s runs it.\n",
                startZone().c_str(), zone);
}
