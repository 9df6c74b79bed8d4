#!/usr/bin/env bash
# Installs what is needed, builds the program and the demo generator, writes a demo beatoraja
# installation and a demo BMZ data folder into demo/ (or $DEMO_DIR) and runs one instant-mode
# report for each backend there with no display; prints the paths of the two written pages. Extra
# arguments go to the demo generator (for example --heavy or --reference range). Needs no network
# once everything is installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
demo="${DEMO_DIR:-$here/demo}"

"$here/scripts/install-deps.sh"
# Only what the demo runs: the test programs would take most of the first build's time, and a
# later scripts/test.sh in the same folder builds just them.
BUILD_DIR="$build" BUILD_TARGETS="lampwright lampwright-demo-data" "$here/scripts/build.sh"
"$build/tools/lampwright-demo-data" "$demo" "$@"

cd "$demo"
# Each backend keeps its own settings and names its page after itself. Without a display the
# program prints the path of the page it wrote; a failure it has told on standard error.
for backend in beatoraja bmz; do
  if ! env -u DISPLAY -u WAYLAND_DISPLAY "$build/src/lampwright" -instant "-$backend"; then
    echo "The $backend run failed; see $demo/ravelmark.log" >&2
    exit 1
  fi
done
