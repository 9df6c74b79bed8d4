#!/usr/bin/env bash
# Times `lampwright -instant` for both backends on the heavy demo player (200,000 charts; 100,000
# beatoraja score-log rows and about 100,000 BMZ plays over three years; 20 tables) and sets each
# run beside its floor, measured in the same round on the same data:
#   - the report's SQL run by the sqlite3 shell with the best plan found, every row read but none
#     printed (the same queries; song look-ups as joins over the distinct hashes, gathered before
#     the clock starts as the program gathers them while reading),
#   - beatoraja's table files read, inflated and parsed once with zlib and simdjson alone
#     (bench/table_decode_floor; BMZ's tables are part of its SQL),
#   - a file of the page's size written to the same folder with dd.
# Both start each round with the player's files read into the page cache beforehand (warm_files).
# Scenarios: Midnight with and without the optional indexes (beatoraja's song sha256 index;
# BMZ's indexes on play times and chart and course hashes), and Range over the whole history at
# 25 %, 50 % and 100 % of the heavy player's plays (and at 100 % without those indexes), at
# 300,000 and at a million plays, so that growth with the item count shows.
# Prints, per run kind, the medians of $RUNS rounds (default 5): wall time of the program and of
# its floor, their ratio, the program's maximum resident set (/usr/bin/time) and the page's size.
# Targets: Range at most 150 MB resident whatever the page size and at most 1.3 × its floor;
# Midnight at most 1.3 × its floor. Run on demand: it reports figures and never fails on them.
# It builds a Release build in build-release/ (or $BUILD_DIR); SKIP_BUILD=1 reuses what is
# there; KEEP_DATA=1 reuses demo players generated before; ONLY=text runs only the scenarios
# whose name contains it; PROGRAM=path times another lampwright
# binary (an older build, say) against the same floors.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-release}"
runs="${RUNS:-5}"
data="${DATA_DIR:-$build/benchmark-data}"
program="${PROGRAM:-$build/src/lampwright}"
floor_tables="$build/bench/table_decode_floor"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  "$here/scripts/install-deps.sh"
  BUILD_DIR="$build" BUILD_TYPE=Release "$here/scripts/build.sh" -DBUILD_BENCHMARKS=ON
fi
for tool in sqlite3 dd /usr/bin/time "$program" "$floor_tables"; do
  command -v "$tool" >/dev/null || { echo "benchmark: $tool is missing" >&2; exit 1; }
done

median() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The period the program reports, as "start end" in seconds (end empty: open): the whole history
# for Range, else from local midnight of the day of the last play.
period() {
  local folder="$1" backend="$2" mode="$3" latest
  if [ "$mode" = range ]; then
    echo "0 4102444800"
    return
  fi
  if [ "$backend" = bmz ]; then
    latest=$(sqlite3 -readonly "$folder/bmz-data/profiles/default/score.db" \
      "SELECT MAX(played_at) FROM score_history WHERE source_kind = 'Local' AND autoplay = 0;")
  else
    latest=$(sqlite3 -readonly "$folder/beatoraja/player/player1/scorelog.db" "SELECT MAX(date) FROM scorelog;")
  fi
  echo "$(date -d "$(date -d "@$latest" +%F) 00:00" +%s) "
}

# "AND column <= end" when the period has an end.
upper() { [ -n "$2" ] && echo "AND $1 <= $2" || true; }

# The sqlite3 shell running the floor's SQL: every row is stepped and its columns read as text,
# but none is formatted or printed, which the program does not do either.
floor_sql() { sqlite3 -readonly -cmd ".mode off" "$@"; }

# The distinct chart hashes that the rows "$2" of database $1 name, as a JSON array in file $3. It is
# made before the clock starts: the program gathers them while reading rows it needs anyway, and the
# floor's song look-ups then take them from the file (wanted_from $3 gives the SQL that does). Their
# count is analysed, so that SQLite joins them first where the song table has an index on sha256
# rather than walking that whole index.
distinct_hashes() { sqlite3 -readonly "$1" "SELECT json_group_array(hash) FROM (SELECT DISTINCT $2);" >"$3"; }
wanted_from() {
  echo "PRAGMA temp_store = MEMORY; CREATE TEMP TABLE wanted (sha256 TEXT PRIMARY KEY);
    INSERT INTO wanted SELECT value FROM json_each(readfile('$1')); ANALYZE temp;"
}

# Where the full history comes from: results.db when the working folder has one, else the play log
# beatoraja keeps itself, as the program chooses. Prints "database table EX-score-expression".
beatoraja_history() {
  local folder="$1"
  if [ -f "$folder/results.db" ]; then
    echo "$folder/results.db bms_results exscore"
  else
    echo "$folder/beatoraja/player/player1/scoredatalog.db scoredatalog 2*(epg+lpg)+egr+lgr"
  fi
}

# Writes the hash files the floor of backend $2 in folder $1 over the period "$3 $4" reads.
prepare_floor() {
  local folder="$1" backend="$2" start="$3" end="$4" history table exscore
  if [ "$backend" = bmz ]; then
    distinct_hashes "$folder/bmz-data/profiles/default/score.db" "chart_sha256 AS hash FROM score_history
      WHERE played_at >= $start $(upper played_at "$end") AND source_kind = 'Local' AND autoplay = 0" \
      "$folder/floor-hashes.json"
    return
  fi
  distinct_hashes "$folder/beatoraja/player/player1/scorelog.db" "sha256 AS hash FROM scorelog
    WHERE date >= $start $(upper date "$end")" "$folder/floor-hashes.json"
  read -r history table exscore <<<"$(beatoraja_history "$folder")"
  distinct_hashes "$history" "sha256 AS hash FROM $table WHERE date >= $start $(upper date "$end")" \
    "$folder/floor-history-hashes.json"
}

beatoraja_sql_floor() {
  local folder="$1" start="$2" end="$3"
  local player="$folder/beatoraja/player/player1" songs="$folder/beatoraja/songdata.db"
  floor_sql "$player/score.db" "SELECT * FROM player ORDER BY ROWID DESC LIMIT 2;
    SELECT * FROM player WHERE date < $start ORDER BY date DESC LIMIT 1;"
  # A period from midnight starts on the day of the newest play, which the program has to find.
  [ -z "$end" ] && floor_sql "$player/scorelog.db" "SELECT MAX(date) FROM scorelog;"
  floor_sql "$player/scorelog.db" "SELECT sha256, clear, oldclear, minbp, oldminbp, score, oldscore,
    mode, date FROM scorelog WHERE date >= $start $(upper date "$end");"
  floor_sql "$songs" "$(wanted_from "$folder/floor-hashes.json")
    SELECT song.sha256, song.md5, song.title, song.subtitle, song.notes FROM song JOIN wanted
      ON song.sha256 = wanted.sha256;"
  local history table exscore
  read -r history table exscore <<<"$(beatoraja_history "$folder")"
  floor_sql "$history" "SELECT sha256, clear, $exscore, ebd, lbd, epr, lpr, ems, lms, mode,
    date FROM $table WHERE date >= $start $(upper date "$end") ORDER BY date ASC;"
  floor_sql "$songs" "$(wanted_from "$folder/floor-history-hashes.json")
    SELECT song.sha256, song.md5, song.title, song.subtitle, song.notes FROM song JOIN wanted
      ON song.sha256 = wanted.sha256;"
}

bmz_sql_floor() {
  local folder="$1" start="$2" end="$3"
  local scores="$folder/bmz-data/profiles/default/score.db" library="$folder/bmz-data/library.db"
  local lamp="(CASE clear_type WHEN 'Failed' THEN 1 WHEN 'AssistEasy' THEN 2 WHEN 'LightAssistEasy' THEN 3
    WHEN 'Easy' THEN 4 WHEN 'Normal' THEN 5 WHEN 'Hard' THEN 6 WHEN 'ExHard' THEN 7 WHEN 'FullCombo' THEN 8
    WHEN 'Perfect' THEN 9 WHEN 'Max' THEN 10 ELSE 0 END)"
  local judged="(fast_pgreat + slow_pgreat + fast_great + slow_great + fast_good + slow_good + fast_bad
    + slow_bad + fast_poor + slow_poor)"
  local local_play="source_kind = 'Local' AND autoplay = 0"
  local window="played_at >= $start $(upper played_at "$end")"
  # Counting plays needs no order: over the whole history the file read as it lies is faster
  # than the played_at index, which a short period is better served by.
  local counted="score_history"
  [ -n "$end" ] && counted="score_history NOT INDEXED"
  local scored="NOT (ex_score = 0 AND bp = 0)"
  local same_rules="ln_policy IS NULL OR rule_mode IS NULL THEN NULL ELSE"
  floor_sql "$scores" "SELECT $judged, playtime_seconds FROM player_stats WHERE id = 1;
    SELECT MAX(played_at) FROM score_history WHERE $local_play;
    SELECT MAX(played_at) FROM course_scores WHERE replay_only = 0;
    SELECT chart_sha256, $judged FROM $counted WHERE $window AND $local_play;
    SELECT chart_sha256, $lamp, ${lamp//clear_type/old_clear_type}, bp, old_bp, ex_score, old_ex_score,
      played_at FROM score_history WHERE $window AND $local_play AND double_option = 'Off' ORDER BY played_at;
    SELECT course_hash, $lamp, ex_score, bp, played_at, previous_clear, previous_score, previous_bp FROM (
      SELECT id, course_hash, clear_type, ex_score, bp, played_at,
        CASE WHEN $same_rules MAX($lamp) OVER earlier END AS previous_clear,
        CASE WHEN $same_rules MAX(CASE WHEN $scored THEN ex_score END) OVER earlier END AS previous_score,
        CASE WHEN $same_rules MIN(CASE WHEN $scored THEN bp END) OVER earlier END AS previous_bp
      FROM course_scores WHERE replay_only = 0
      WINDOW earlier AS (PARTITION BY course_hash, ln_policy, rule_mode ORDER BY played_at, id
        ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING))
      WHERE $window ORDER BY played_at, id;
    SELECT chart_sha256, $lamp, ex_score, bp, played_at FROM score_history WHERE $window AND $local_play
      ORDER BY played_at;
    SELECT c.course_hash, c.ex_score, c.bp, c.played_at FROM course_scores c
      WHERE c.replay_only = 0 AND ${window//played_at/c.played_at} ORDER BY c.played_at;"
  floor_sql "$library" "$(wanted_from "$folder/floor-hashes.json")
    SELECT c.length_ms FROM charts c JOIN wanted ON c.sha256 = wanted.sha256;
    SELECT c.md5, c.title, c.subtitle, c.total_notes FROM charts c JOIN wanted ON c.sha256 = wanted.sha256;
    SELECT c.md5, c.title, c.subtitle, c.total_notes FROM charts c JOIN wanted ON c.sha256 = wanted.sha256;
    SELECT dt.symbol, dte.level, LOWER(CASE WHEN dte.md5 <> '' THEN dte.md5 ELSE COALESCE((SELECT c.md5
      FROM charts c WHERE dte.sha256 <> '' AND c.sha256 = LOWER(dte.sha256) LIMIT 1), '') END)
      FROM difficulty_table_entries dte JOIN difficulty_tables dt ON dt.id = dte.table_id;"
}

# Reads the files of backend $2 in folder $1 (its databases and tables) into the page cache. Runs
# of the program and of its floor each start with them there: on a machine whose cache holds
# little or drops files within minutes, a run would otherwise also time the disk, as much of it
# as the run before left it to read.
warm_files() {
  local folder="$1" backend="$2" files
  [ "$backend" = bmz ] && files="$folder/bmz-data" || files="$folder/beatoraja"
  find "$files" -type f \( -name '*.db' -o -name '*.bmt' \) -exec cat {} + >/dev/null
  [ -f "$folder/results.db" ] && cat "$folder/results.db" >/dev/null
  return 0
}

# Milliseconds of the floor of one run of backend $2 in folder $1 whose page has $4 bytes.
floor_ms() {
  local folder="$1" backend="$2" mode="$3" bytes="$4" start end begin
  read -r start end <<<"$(period "$folder" "$backend" "$mode")"
  prepare_floor "$folder" "$backend" "$start" "$end"
  warm_files "$folder" "$backend"
  begin=$(now_ms)
  if [ "$backend" = bmz ]; then
    bmz_sql_floor "$folder" "$start" "$end" >/dev/null
  else
    beatoraja_sql_floor "$folder" "$start" "$end" >/dev/null
    "$floor_tables" "$folder"/beatoraja/table/*.bmt >/dev/null
  fi
  dd if=/dev/zero of="$folder/floor-page.bin" bs=1M count=$(((bytes + 1048575) / 1048576)) status=none
  echo $(($(now_ms) - begin))
  rm -f "$folder/floor-page.bin" "$folder"/floor-*hashes.json
}

# One instant-mode run of backend $2 in folder $1, with the further options $4...: "milliseconds
# maxRSS-KiB page-bytes"; fails when it wrote no page $3.
program_run() {
  local folder="$1" backend="$2" page="$3" begin end rss
  shift 3
  rm -f "$folder/$page"
  warm_files "$folder" "$backend"
  begin=$(now_ms)
  rss=$(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f '%M' \
    "$program" -instant "-$backend" "$@" 2>&1 >/dev/null | tail -n 1)
  end=$(now_ms)
  [ -f "$folder/$page" ] || return 1
  echo "$((end - begin)) $rss $(stat -c %s "$folder/$page")"
}

# Rounds of program and floor side by side for backend $3 in folder $2, reported under label $1.
measure() {
  local label="$1" folder="$2" backend="$3" mode="$4" page="$5"
  local times=() floors=() rss=() bytes=0 run time memory
  for _ in $(seq "$runs"); do
    if ! run=$(program_run "$folder" "$backend" "$page"); then
      echo "$label: no page was written; see $folder/ravelmark.log" >&2
      return
    fi
    read -r time memory bytes <<<"$run"
    times+=("$time")
    rss+=("$memory")
    floors+=("$(floor_ms "$folder" "$backend" "$mode" "$bytes")")
  done
  local program_median floor_median
  program_median=$(printf '%s\n' "${times[@]}" | median)
  floor_median=$(printf '%s\n' "${floors[@]}" | median)
  printf '%-40s %7d ms  floor %7d ms  ratio %5.2f  max RSS %5d MiB  page %7.1f MB  (runs: %s)\n' \
    "$label" "$program_median" "$floor_median" "$(awk -v p="$program_median" -v f="$floor_median" \
    'BEGIN { print (f > 0 ? p / f : 0) }')" "$(($(printf '%s\n' "${rss[@]}" | median) / 1024))" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1000000 }')" "${times[*]}"
}

benchmark() {
  local name="$1" mode="$2"
  shift 2
  local folder="$data/$name"
  [[ "$name" == *"${ONLY:-}"* ]] || return 0
  if [ "${KEEP_DATA:-0}" != 1 ] || [ ! -d "$folder" ]; then
    "$build/tools/lampwright-demo-data" "$folder" --heavy "$@" >/dev/null
  fi
  measure "$name" "$folder" beatoraja "$mode" latest.html
  measure "$name (BMZ)" "$folder" bmz "$mode" latest_bmz.html
}

# A share of the heavy player's history: its plays and days, with the same songs and tables.
share_of_history() {
  local percent="$1"
  echo --score-log-rows $((100000 * percent / 100)) --score-history-rows $((100000 * percent / 100)) \
    --days $((3 * 365 * percent / 100))
}

benchmark midnight midnight --reference midnight
benchmark midnight-without-index midnight --reference midnight --without-sha256-index --without-bmz-indexes
for percent in 25 50 100; do
  # shellcheck disable=SC2046
  benchmark "range-over-${percent}%-of-the-history" range --reference range $(share_of_history "$percent")
done
# The whole history again on a player whose databases lack the optional indexes.
# shellcheck disable=SC2046
benchmark "range-without-indexes" range --reference range $(share_of_history 100) --without-sha256-index \
  --without-bmz-indexes
# About 300,000 beatoraja plays (the full-history view) and 200,000 BMZ plays over three years:
# the page's long timelines go into it as data, so its size and the writer's memory stay modest.
benchmark "range-over-300000-plays" range --reference range --score-log-rows 200000 --score-history-rows 200000 \
  --days 1095
# A million plays for each player over the same three years (beatoraja's play log holds about 1.5
# plays per score-log row): the resident set should stay where the smaller runs have it, plus the
# plays' compact records.
benchmark "range-over-a-million-plays" range --reference range --score-log-rows 670000 \
  --score-history-rows 1000000 --days 1095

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

[ -d "$data/midnight" ] || exit 0
measure_side_page "midnight ranking" "$data/midnight" playcount.html -beatoraja -ranking
measure_side_page "midnight ranking (BMZ)" "$data/midnight" playcount_bmz.html -bmz -ranking
measure_side_page "midnight calendar" "$data/midnight" calendar.html -beatoraja -calendar
measure_side_page "midnight calendar (BMZ)" "$data/midnight" calendar_bmz.html -bmz -calendar

# The clear status (every level of the 20 tables with the player's lamps) beside the same player's
# Midnight update record, run in turns in the same rounds: once as a player runs it again (the
# tables' listings kept from the run before) and once as the first run after the tables or the
# song data changed (the kept listings removed). Targets: at most 1.5 x the update record's time,
# and under 100 MB resident. A first run must also read the whole song table, which the update
# record never does: the time the sqlite3 shell takes for that pass alone (the program's columns,
# its two halves side by side as the program reads them) is shown beside it.
song_pass_floor_ms() {
  local database="$1" table="$2" columns="$3" last half begin
  last=$(sqlite3 -readonly "$database" "SELECT MAX(rowid) FROM $table;")
  half=$((last / 2))
  begin=$(now_ms)
  floor_sql "$database" "SELECT $columns FROM $table WHERE rowid <= $half;" &
  floor_sql "$database" "SELECT $columns FROM $table WHERE rowid > $half;"
  wait
  echo $(($(now_ms) - begin))
}

measure_clear_status() {
  local label="$1" folder="$2" backend="$3" report="$4" page="$5" cache="$6" songs="$7"
  local reports=() clears=() firsts=() passes=() rss=() run time memory bytes
  for _ in $(seq "$runs"); do
    for kind in report clear first; do
      if [ "$kind" = report ]; then
        run=$(program_run "$folder" "$backend" "$report") || { echo "$label: no $report; see $folder/ravelmark.log" >&2; return; }
      else
        [ "$kind" = first ] && rm -f "$folder/$cache"
        run=$(program_run "$folder" "$backend" "$page" -clear) || { echo "$label: no $page; see $folder/ravelmark.log" >&2; return; }
      fi
      read -r time memory bytes <<<"$run"
      case "$kind" in
        report) reports+=("$time") ;;
        clear) clears+=("$time") rss+=("$memory") ;;
        first) firsts+=("$time") rss+=("$memory") ;;
      esac
    done
    # shellcheck disable=SC2086
    passes+=("$(song_pass_floor_ms $songs)")
  done
  local report_median clear_median first_median
  report_median=$(printf '%s\n' "${reports[@]}" | median)
  clear_median=$(printf '%s\n' "${clears[@]}" | median)
  first_median=$(printf '%s\n' "${firsts[@]}" | median)
  printf '%-32s %6d ms  first run %6d ms (song table alone %4d ms)  update record %6d ms  ratios %5.2f / %5.2f  max RSS %5d MiB  page %6.1f MB\n' \
    "$label" "$clear_median" "$first_median" "$(printf '%s\n' "${passes[@]}" | median)" "$report_median" \
    "$(awk -v c="$clear_median" -v r="$report_median" 'BEGIN { print (r > 0 ? c / r : 0) }')" \
    "$(awk -v c="$first_median" -v r="$report_median" 'BEGIN { print (r > 0 ? c / r : 0) }')" \
    "$(($(printf '%s\n' "${rss[@]}" | sort -n | tail -n 1) / 1024))" "$(awk -v b="$bytes" 'BEGIN { print b / 1000000 }')"
}
measure_clear_status "midnight clear status" "$data/midnight" beatoraja latest.html clear.html clear_tables.cache \
  "$data/midnight/beatoraja/songdata.db song md5,sha256,title,subtitle,notes"
measure_clear_status "midnight clear status (BMZ)" "$data/midnight" bmz latest_bmz.html clear_bmz.html clear_bmz_tables.cache \
  "$data/midnight/bmz-data/library.db charts md5,sha256,title,subtitle,total_notes"
