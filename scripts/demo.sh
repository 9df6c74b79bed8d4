#!/usr/bin/env bash
# Installs what is needed, builds, writes a demo beatoraja installation into demo/ (or $DEMO_DIR)
# and runs one instant-mode report there with no display; prints the path of the written page.
# Extra arguments go to the demo generator (for example --heavy or --reference range).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
demo="${DEMO_DIR:-$here/demo}"

"$here/scripts/install-deps.sh"
BUILD_DIR="$build" "$here/scripts/build.sh"
"$build/tools/lampwright-demo-data" "$demo" "$@"

cd "$demo"
env -u DISPLAY -u WAYLAND_DISPLAY "$build/src/lampwright" -instant
page="$demo/latest.html"
if [ ! -f "$page" ]; then
  echo "No page was written; see $demo/ravelmark.log" >&2
  exit 1
fi
echo "$page"
