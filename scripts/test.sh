#!/usr/bin/env bash
# Installs what is needed, builds everything, runs every test and checks the Debian package.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "${BUILD_DIR:-$here/build}"
ctest --output-on-failure --timeout 600
"$here/scripts/check-package.sh"
# Every fuzz target briefly, on its corpus and the inputs that once crashed it: a minute in all.
"$here/scripts/fuzz.sh" 15
