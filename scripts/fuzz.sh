#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
#   scripts/fuzz.sh SECONDS [TARGET...]   (targets: table_file course_cache listing_cache settings report_run)
# Each target keeps its corpus in $FUZZ_BUILD_DIR/corpus/<target> (default build-fuzz/) and starts from
# the checked-in inputs of fuzz/regressions/<target>, the demo data and the real tables of
# ../shared/realdata. A crash stops the script with the fuzzer's report and leaves the input as
# crash-* in the build folder: add it to fuzz/regressions/<target> once it is fixed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${1:?usage: fuzz.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(table_file course_cache listing_cache settings report_run)

CXX=clang++ BUILD_DIR="$build" BUILD_TYPE=RelWithDebInfo "$here/scripts/build.sh" \
  -DBUILD_FUZZERS=ON -DBUILD_UI=OFF -DBUILD_TESTS=OFF > "$build.log" 2>&1 || { cat "$build.log"; exit 1; }

seeds="$build/seeds"
realdata="$here/../shared/realdata"
rm -rf "$seeds"
mkdir -p "$seeds"/{table_file,course_cache,listing_cache,settings,report_run} "$seeds/demo"
(cd "$seeds/demo" && "$build/tools/lampwright-demo-data" . > /dev/null)
for table in "$seeds"/demo/beatoraja/table/*.bmt; do
  { printf '\0'; cat "$table"; } > "$seeds/table_file/demo-$(basename "$table")"
done
if [ -d "$realdata" ]; then
  for json in "$realdata"/*/*.json; do
    { printf '\1'; cat "$json"; } > "$seeds/table_file/real-$(basename "$(dirname "$json")")-$(basename "$json")"
  done
fi
cp "$seeds/demo/course.dat" "$seeds/course_cache/demo"
# listing_cache: one table with one level of one chart, and no courses, after the key.
number() { printf "\\x$(printf '%02x' "$1")\\x00\\x00\\x00\\x00\\x00\\x00\\x00"; }
text() { number "${#1}"; printf '%s' "$1"; }
{ number 1; text T; number 1; number 1; text L; number 1; text a; text b; text c; number 5; number 0; } \
  > "$seeds/listing_cache/one-chart"
# settings: one byte with the length of common.cfg, common.cfg, then settings.cfg.
settingsSeed() {
  local common="$1" settings="$2" out="$3"
  { printf "\\$(printf '%03o' "${#common}")"; printf '%s' "$common"; cat "$settings"; } > "$out"
}
settingsSeed $'backend=beatoraja\r\nautoclose=1\r\n' "$seeds/demo/settings.cfg" "$seeds/settings/beatoraja"
settingsSeed $'backend=bmz\r\n' "$seeds/demo/bmz/settings.cfg" "$seeds/settings/bmz"
for choice in 0 1 2 3 4 5 48 113; do
  { printf "\\$(printf '%03o' "$choice")"; head -c 2048 /dev/urandom; } > "$seeds/report_run/random-$choice"
done

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  regressions=()
  [ -d "$here/fuzz/regressions/$target" ] && regressions=("$here/fuzz/regressions/$target")
  echo "== $target: ${seconds}s"
  log="$build/$target.log"
  if ! (cd "$build" && "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
    -max_len=1048576 -print_final_stats=1 "$corpus" "${regressions[@]}" "$seeds/$target" > "$log" 2>&1); then
    tail -n 60 "$log"
    exit 1
  fi
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
