#!/usr/bin/env bash
# How the real banner scales with the size of the task file: the same actions
# on generated files of 100, 1,000, 10,000 and 100,000 lines (bench/gen_tasks:
# headings every 15-25 tasks, notes, long lines, several scripts), under Xvfb
# + xcompmgr. Each figure at a size is given beside the same figure at 100
# lines, measured in the same sitting, with the goal for that ratio.
#
#   bench/app_scale.sh [build-dir] [runs] [sizes...]
#
# start: launch until the fitted banner shows text (bench/first_frame.cpp).
# tick box: a click on the banner's tick box until the banner first changes.
# next task: the same click until the banner stands still (300 ms) after the
#   host moved the cursor in state.json: the next task has rolled in.
# append: another program appends a task until the banner first changes.
# stall: the longest the window's main loop left a ping unanswered during the
#   tick and the append (bench/screen_wait.cpp).
# private dirty: of the whole process tree, once the banner has settled after
#   start (5 s after launch at the earliest).
set -euo pipefail
export VELTO_BUILD=$(realpath "${1:-build}")
runs=${2:-3}
shift 2 2>/dev/null || shift $#
sizes=("$@")
((${#sizes[@]})) || sizes=(100 1000 10000 100000)
gen_bin=$VELTO_BUILD/bin/velto-gen-tasks
probe_bin=$VELTO_BUILD/bin/velto-first-frame
wait_bin=$VELTO_BUILD/bin/velto-screen-wait
for bin in "$gen_bin" "$probe_bin" "$wait_bin"; do
  [ -x "$bin" ] || { echo "no $bin: build the bench programs first" >&2; exit 1; }
done
source "$(dirname "$0")/../tests/app/lib.sh"

start_x
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

tree_pids() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1" || true); do tree_pids "$child"; done
}
tree_dirty_kb() {
  local pid
  for pid in $(tree_pids "$velto_pid"); do cat "/proc/$pid/smaps_rollup" 2>/dev/null || true; done |
    awk '/^Private_Dirty:/ {d += $2} END {print d + 0}'
}

bw=$((screen_w * 35 / 100)) bh=120
bx=$(((screen_w - bw) / 2)) by=0
geometry="$bw $bh $bx $by"
# The banner's tick box, from its top left corner.
box_x=$((bx + 45)) box_y=$((by + 53))

# One run on `$1`: "start-ms tick-box-ms next-task-ms append-ms stall-ms dirty-kB".
measure() {
  local file=$1 t0 t1 start tick append dirty
  rm -rf "$data_dir"
  write_state "$file"
  t0=$(date +%s%N)
  start_velto
  # shellcheck disable=SC2086 # four numbers
  "$probe_bin" velto $geometry 180 || fail "no first frame within 180 s"
  t1=$(date +%s%N)
  start=$(((t1 - t0) / 1000000))
  sleep "$(awk -v t="$start" 'BEGIN {s = 5 - t / 1000; print (s > 2 ? s : 2)}')"
  wait_for_still_region "${bw}x${bh}+${bx}+${by}" "$work/settled.png" 120 || fail "banner never settled after start"
  dirty=$(tree_dirty_kb)

  xdotool mousemove --sync "$box_x" "$box_y"
  sleep 0.5
  # shellcheck disable=SC2086
  tick=$("$wait_bin" velto $bx $by $bw $bh 300 180 "$data_dir/state.json" '"current_task": 1,' \
    -- xdotool click 1) || fail "the tick did not settle: $tick"
  grep -q '^\[x\]' <(sed -n 2p "$file") || fail "the click did not tick line 2: $(sed -n 2p "$file")"
  sleep 1
  # shellcheck disable=SC2086
  append=$("$wait_bin" velto $bx $by $bw $bh 300 180 \
    -- sh -c "printf '[ ] an appended task\n' >>'$file'") || fail "the append did not show: $append"
  stop_velto
  read -r tick_first tick_settled tick_stall <<<"$tick"
  read -r append_first _ append_stall <<<"$append"
  echo "$start $tick_first $tick_settled $append_first $((tick_stall > append_stall ? tick_stall : append_stall)) $dirty"
}

for size in "${sizes[@]}"; do
  : >"$work/$size.runs"
done
for i in $(seq "$runs"); do
  for size in "${sizes[@]}"; do
    "$gen_bin" "$size" >"$HOME/tasks-$size.txt"
    measure "$HOME/tasks-$size.txt" >>"$work/$size.runs"
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
col() { awk -v c="$2" '{print $c}' "$work/$1.runs" | median; }

echo "medians of $runs runs, ms from the user's action (private dirty in MB)"
echo "| lines | start -> first frame | tick -> tick box drawn | tick -> next task shown | outside append -> redrawn | longest main-loop stall | private dirty after start |"
echo "|---|---|---|---|---|---|---|"
for size in "${sizes[@]}"; do
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$size" "$(col "$size" 1)" "$(col "$size" 2)" "$(col "$size" 3)" \
    "$(col "$size" 4)" "$(col "$size" 5)" "$(awk '{print $6 / 1024}' "$work/$size.runs" | median | xargs printf '%.0f')"
done

# Ratios against the 100-line figures of this sitting, with their goals.
base=${sizes[0]}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
goal_row() {
  local name=$1 size=$2 c=$3 goal=$4
  [ -f "$work/$size.runs" ] || return 0
  printf '| %-42s | %6s | %5sx | %s |\n' "$name" "$size" "$(ratio "$(col "$size" "$c")" "$(col "$base" "$c")")" "$goal"
}
echo
echo "ratios to the $base-line figures"
echo "| figure                                     |  lines | ratio | goal |"
echo "|--------------------------------------------|--------|-------|------|"
goal_row "tick -> next task shown" 10000 3 "<= 1.2x"
goal_row "tick -> next task shown" 100000 3 "<= 2x"
goal_row "tick -> tick box drawn" 100000 2 "<= 1.5x"
goal_row "outside append -> redrawn" 10000 4 "<= 3x"
goal_row "start -> first frame" 100000 1 "<= 2x"
goal_row "longest main-loop stall" 100000 5 "<= 2x"
goal_row "private dirty after start" 100000 6 "<= 1.6x"
if [ -f "$work/100000.runs" ]; then
  printf '| %-42s | %6s | %5s ms | %s |\n' "outside append -> redrawn" 100000 "$(col 100000 4)" "<= 1000 ms"
fi
echo "every run (start tick-box next-task append stall dirty-kB):"
for size in "${sizes[@]}"; do echo "  $size: $(paste -sd'|' "$work/$size.runs")"; done
