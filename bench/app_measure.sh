#!/usr/bin/env bash
# The real banner under Xvfb + xcompmgr: start-up time, idle CPU, memory.
#
#   bench/app_measure.sh [build-dir] [runs]
#
# Start-up: from launching the process to the window standing at its fitted
# place on the top edge. The page fits the window only after it has drawn the
# first task, so this is "window shown with the task drawn". Polled every
# 10 ms with xwininfo; median of the runs.
# Idle CPU: the banner shown and idle, velto plus WebKit's network and web
# processes, on-CPU time from each thread's schedstat over 30 s.
# Memory: VmRSS of each process, and PSS / private (USS) summed over them.
set -euo pipefail
export VELTO_BUILD=$(realpath "${1:-build}")
runs=${2:-10}
source "$(dirname "$0")/../tests/app/lib.sh"

tasks=$HOME/today.txt
printf '# Today\n[ ] Water the plants\n[ ] Call the bank\n[ ] Book the train\n' >"$tasks"
start_x
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

poll_fitted() { until banner_fitted; do sleep 0.01; done; }
times=()
for i in $(seq "$runs"); do
  rm -rf "$data_dir"
  write_state "$tasks"
  t0=$(date +%s%N)
  start_velto
  timeout 30 bash -c "$(declare -f banner_fitted banner_geometry banner_window banner_windows poll_fitted); screen_w=$screen_w; poll_fitted"
  t1=$(date +%s%N)
  times+=($(((t1 - t0) / 1000000)))
  stop_velto
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to banner drawn and fitted, ms: ${times[*]}"
echo "median: ${sorted[$((runs / 2))]} ms (of $runs runs)"

write_state "$tasks"
start_velto
wait_for 30 banner_fitted || fail "banner not shown"
sleep 10
pids="$velto_pid $(pgrep -P "$velto_pid" | tr '\n' ' ')"
snap() {
  local p t
  for p in $pids; do for t in /proc/"$p"/task/*; do
    echo "$p/${t##*/} $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)"
  done; done | sort
}
snap >"$work/cpu0"
sleep 30
snap >"$work/cpu1"
join -a2 -e0 -o '0,1.2,2.2' "$work/cpu0" "$work/cpu1" |
  awk '{d += $3 - $2} END {printf "idle CPU over 30 s: %.1f ms on-CPU = %.3f%% of one core\n", d / 1e6, 100 * d / 1e9 / 30}'

total_rss=0 total_pss=0 total_uss=0
for p in $pids; do
  rss=$(awk '/^VmRSS/ {print $2}' /proc/"$p"/status)
  read -r pss uss < <(awk '/^Pss:/ {p=$2} /^Private_(Clean|Dirty):/ {u+=$2} END {print p, u}' /proc/"$p"/smaps_rollup)
  printf '%-16s RSS %6d kB  PSS %6d kB  private %6d kB\n' "$(cat /proc/"$p"/comm)" "$rss" "$pss" "$uss"
  total_rss=$((total_rss + rss)) total_pss=$((total_pss + pss)) total_uss=$((total_uss + uss))
done
printf '%-16s RSS %6d kB  PSS %6d kB  private %6d kB\n' "all together" "$total_rss" "$total_pss" "$total_uss"
