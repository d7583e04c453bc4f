#!/usr/bin/env bash
# The real banner against the floor program (bench/floor.cpp: the same kind of
# window and web view with a trivial page), run in turn under Xvfb + xcompmgr.
# Every figure is reported for both and as the ratio velto / floor, so a busy
# machine slows both alike.
#
#   bench/app_measure.sh [build-dir] [runs] [idle-runs]
#
# First correct frame: from launching the process until the window stands at
#   its final place and size with text drawn in it (more than a few colours
#   in that part of the screen), as bench/first_frame.cpp sees it, looking
#   every 2 ms. For velto that is the fitted banner on the top edge with the
#   first task; for the floor its 800x85 window.
# CPU: utime + stime (with reaped children) from /proc/PID/stat, summed over
#   the whole process tree: the program and WebKit's processes below it. A
#   thread that has ended still counts in its process's figure.
# Memory, 5 s after launch: Private_Dirty (the stable figure) and Pss from
#   /proc/PID/smaps_rollup, summed over the tree.
# Idle CPU: the tree's CPU over 30 s, starting 10 s after the first frame.
set -euo pipefail
export VELTO_BUILD=$(realpath "${1:-build}")
runs=${2:-5}
idle_runs=${3:-1}
floor_bin=$VELTO_BUILD/bin/velto-floor
probe_bin=$VELTO_BUILD/bin/velto-first-frame
for bin in "$floor_bin" "$probe_bin"; do
  [ -x "$bin" ] || { echo "no $bin: build the bench programs first" >&2; exit 1; }
done
source "$(dirname "$0")/../tests/app/lib.sh"

tasks=$HOME/today.txt
printf '# Today\n[ ] Water the plants\n[ ] Call the bank\n[ ] Book the train\n' >"$tasks"
start_x
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

tick_ms=$((1000 / $(getconf CLK_TCK)))
app_pid=""

# The process and everything below it.
tree_pids() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1" || true); do tree_pids "$child"; done
}

tree_cpu_ms() {
  local pid f total=0
  for pid in $(tree_pids "$app_pid"); do
    # Fields after the command name, which may hold spaces: utime is the 12th.
    f=($(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null)) || continue
    ((${#f[@]} > 14)) || continue
    total=$((total + f[11] + f[12] + f[13] + f[14]))
  done
  echo $((total * tick_ms))
}

# "private-dirty-kB pss-kB" of the tree.
tree_memory_kb() {
  local pid
  for pid in $(tree_pids "$app_pid"); do cat "/proc/$pid/smaps_rollup" 2>/dev/null || true; done |
    awk '/^Private_Dirty:/ {d += $2} /^Pss:/ {p += $2} END {print d + 0, p + 0}'
}

velto_geometry="$((screen_w * 35 / 100)) 120 $(((screen_w - screen_w * 35 / 100) / 2)) 0"
floor_geometry="800 85 0 0"

launch() {
  rm -rf "$data_dir"
  write_state "$tasks"
  case $1 in
    velto) "$velto_bin" >"$work/velto.log" 2>&1 & ;;
    floor) "$floor_bin" >"$work/floor.log" 2>&1 & ;;
  esac
  app_pid=$!
}

stop_app() {
  local children child
  children=$(tree_pids "$app_pid" | tail -n +2)
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  for child in $children; do
    for _ in $(seq 40); do kill -0 "$child" 2>/dev/null || break; sleep 0.05; done
    kill "$child" 2>/dev/null || true
  done
  app_pid=""
}

# Waits for the first correct frame of program $1.
await_first_frame() {
  local class=velto geometry=$velto_geometry
  [ "$1" = floor ] && class=velto-floor geometry=$floor_geometry
  # shellcheck disable=SC2086 # the geometry is four numbers
  "$probe_bin" "$class" $geometry 60 || fail "$1 showed no correct frame within 60 s"
}

# One start: "wall-ms cpu-ms private-dirty-kB pss-kB".
measure_start() {
  local t0 t1 cpu mem
  t0=$(date +%s%N)
  launch "$1"
  await_first_frame "$1"
  t1=$(date +%s%N)
  cpu=$(tree_cpu_ms)
  sleep "$(awk -v t="$(((t1 - t0) / 1000000))" 'BEGIN {s = 5 - t / 1000; print (s > 0 ? s : 0)}')"
  mem=$(tree_memory_kb)
  stop_app
  echo "$(((t1 - t0) / 1000000)) $cpu $mem"
}

measure_idle() {
  local c0 c1
  launch "$1"
  await_first_frame "$1"
  sleep 10
  c0=$(tree_cpu_ms)
  sleep 30
  c1=$(tree_cpu_ms)
  stop_app
  echo $((c1 - c0))
}

: >"$work/velto.starts"
: >"$work/floor.starts"
: >"$work/velto.idle"
: >"$work/floor.idle"
order() { if (($1 % 2)); then echo velto floor; else echo floor velto; fi; }
for i in $(seq "$runs"); do
  for program in $(order "$i"); do measure_start "$program" >>"$work/$program.starts"; done
done
for i in $(seq "$idle_runs"); do
  for program in $(order "$i"); do measure_idle "$program" >>"$work/$program.idle"; done
done

median() { sort -n | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column_median() { awk -v c="$2" '{print $c}' "$1" | median; }
row() {
  local name=$1 velto=$2 floor=$3 unit=$4
  awk -v n="$name" -v v="$velto" -v f="$floor" -v u="$unit" \
    'BEGIN {printf "| %-44s | %10.1f %-2s | %10.1f %-2s | %5.2f |\n", n, v, u, f, u, (f > 0 ? v / f : 0)}'
}

echo "medians of $runs alternated starts and $idle_runs idle runs each"
echo "| figure                                       |        velto |        floor | ratio |"
echo "|----------------------------------------------|--------------|--------------|-------|"
row "launch -> first correct frame" "$(column_median "$work/velto.starts" 1)" "$(column_median "$work/floor.starts" 1)" ms
row "CPU of the tree until first correct frame" "$(column_median "$work/velto.starts" 2)" "$(column_median "$work/floor.starts" 2)" ms
row "private dirty of the tree, 5 s after start" \
  "$(awk '{print $3 / 1024}' "$work/velto.starts" | median)" "$(awk '{print $3 / 1024}' "$work/floor.starts" | median)" MB
row "PSS of the tree, 5 s after start" \
  "$(awk '{print $4 / 1024}' "$work/velto.starts" | median)" "$(awk '{print $4 / 1024}' "$work/floor.starts" | median)" MB
row "idle CPU of the tree over 30 s" "$(median <"$work/velto.idle")" "$(median <"$work/floor.idle")" ms
echo "every start (wall-ms cpu-ms private-dirty-kB pss-kB):"
echo "  velto: $(paste -sd'|' "$work/velto.starts")"
echo "  floor: $(paste -sd'|' "$work/floor.starts")"
echo "idle ms: velto $(paste -sd' ' "$work/velto.idle"), floor $(paste -sd' ' "$work/floor.idle")"
