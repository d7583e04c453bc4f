#!/usr/bin/env bash
# Not a test: prints the CPU time the real app uses while idle, banner shown
# and pinned, no auto-scroll. Usage: VELTO_BUILD=/abs/build tests/app/measure-idle.sh
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_state "$tasks"
start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown"
sleep 5 # start-up and first paint settle

# "pid name ticks" for velto and its WebKit helpers.
per_process() {
  local pid f
  for pid in $velto_pid $(pgrep -P "$velto_pid"); do
    read -r -a f <"/proc/$pid/stat"
    echo "$pid ${f[1]} $((f[13] + f[14]))"
  done
}
per_process >"$work/before"
sleep 10
per_process >"$work/after"
echo "CPU clock ticks ($(getconf CLK_TCK) a second) used in 10 idle seconds:"
join "$work/before" "$work/after" | awk '{printf "  %-20s %d\n", $2, $5 - $3; total += $5 - $3} END {printf "  %-20s %d\n", "total", total}'
