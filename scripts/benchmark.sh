#!/usr/bin/env bash
# Times `lampwright -instant` on the heavy demo player (200,000 songs, 100,000 score-log rows over
# three years, 20 tables) in Midnight mode, in Range mode over the whole history, and in Midnight
# mode on a song database without its sha256 index; prints the median of $RUNS runs (default 5)
# of each. Run on demand: it reports figures and never fails on them. It builds a Release build
# in build-release/ (or $BUILD_DIR); SKIP_BUILD=1 reuses what is there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-release}"
runs="${RUNS:-5}"
data="$build/benchmark-data"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  "$here/scripts/install-deps.sh"
  BUILD_DIR="$build" BUILD_TYPE=Release "$here/scripts/build.sh"
fi

median() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }

# One instant-mode run in the current folder, in milliseconds; fails when it wrote no page.
time_run() {
  local start end
  rm -f latest.html
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY "$build/src/lampwright" -instant >/dev/null 2>&1
  end=$(date +%s%N)
  [ -f latest.html ] || return 1
  echo $(((end - start) / 1000000))
}

benchmark() {
  local name="$1"
  shift
  local folder="$data/$name"
  "$build/tools/lampwright-demo-data" "$folder" --heavy "$@" >/dev/null
  local times=() time
  for _ in $(seq "$runs"); do
    if ! time=$(cd "$folder" && time_run); then
      echo "$name: no page was written; see $folder/ravelmark.log" >&2
      return
    fi
    times+=("$time")
  done
  printf '%-24s median %6d ms  (runs: %s)\n' "$name" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
}

benchmark midnight --reference midnight
benchmark range-over-everything --reference range
benchmark midnight-without-index --reference midnight --without-sha256-index
