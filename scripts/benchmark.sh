#!/usr/bin/env bash
# Times `lampwright -instant` for both backends on the heavy demo player (200,000 charts; 100,000
# beatoraja score-log rows and about 100,000 BMZ plays over three years; 20 tables) in Midnight
# mode, in Range mode over the whole history, and in Midnight mode on databases without their
# optional indexes (beatoraja's song sha256 index; BMZ's indexes on play times and chart and course
# hashes); prints the median of $RUNS runs (default 5) of each. Run on demand: it reports figures
# and never fails on them. It builds a Release build in build-release/ (or $BUILD_DIR);
# SKIP_BUILD=1 reuses what is there.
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

# One instant-mode run of backend $1 in the current folder, in milliseconds; fails when it wrote
# no page $2.
time_run() {
  local backend="$1" page="$2" start end
  rm -f "$page"
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY "$build/src/lampwright" -instant "-$backend" >/dev/null 2>&1
  end=$(date +%s%N)
  [ -f "$page" ] || return 1
  echo $(((end - start) / 1000000))
}

# Prints the median of $runs runs of backend $3 in folder $2 under the label $1.
measure() {
  local label="$1" folder="$2" backend="$3" page="$4"
  local times=() time
  for _ in $(seq "$runs"); do
    if ! time=$(cd "$folder" && time_run "$backend" "$page"); then
      echo "$label: no page was written; see $folder/ravelmark.log" >&2
      return
    fi
    times+=("$time")
  done
  printf '%-32s median %6d ms  (runs: %s)\n' "$label" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
}

benchmark() {
  local name="$1"
  shift
  local folder="$data/$name"
  "$build/tools/lampwright-demo-data" "$folder" --heavy "$@" >/dev/null
  measure "$name" "$folder" beatoraja latest.html
  measure "$name (BMZ)" "$folder" bmz latest_bmz.html
}

benchmark midnight --reference midnight
benchmark range-over-everything --reference range
benchmark midnight-without-index --reference midnight --without-sha256-index --without-bmz-indexes

# The side pages of the heavy player of the midnight case above: the playcount ranking (the 50 most
# played charts with their titles and levels in the 20 tables) and the keystroke calendar over the
# three years of plays, for both backends; compare them with that case's update record.
# Prints the median of $runs windowless runs with the options $4... in folder $2 under the label $1;
# fails when it wrote no page $3.
measure_side_page() {
  local label="$1" folder="$2" page="$3"
  shift 3
  local times=() start end
  for _ in $(seq "$runs"); do
    rm -f "$folder/$page"
    start=$(date +%s%N)
    (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$build/src/lampwright" -instant "$@" >/dev/null 2>&1)
    end=$(date +%s%N)
    if [ ! -f "$folder/$page" ]; then
      echo "$label: no page was written; see $folder/ravelmark.log" >&2
      return
    fi
    times+=("$(((end - start) / 1000000))")
  done
  printf '%-32s median %6d ms  (runs: %s)\n' "$label" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
}

measure_side_page "midnight ranking" "$data/midnight" playcount.html -beatoraja -ranking
measure_side_page "midnight ranking (BMZ)" "$data/midnight" playcount_bmz.html -bmz -ranking
measure_side_page "midnight calendar" "$data/midnight" calendar.html -beatoraja -calendar
measure_side_page "midnight calendar (BMZ)" "$data/midnight" calendar_bmz.html -bmz -calendar
