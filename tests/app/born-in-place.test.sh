#!/usr/bin/env bash
# The banner is born in place: the first time its window is mapped it
# already has the fitted size and position. X11 reports every create,
# configure and map of the root's children, so even a map that lasts one
# frame shows up.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.txt
printf '# Today\n[ ] Water the plants\n' >"$tasks"
write_state "$tasks"
start_x
xev -root -event substructure >"$work/events.txt" 2>&1 &
xev_pid=$!
sleep 0.3
start_velto
wait_for 30 banner_fitted || fail "banner not fitted: $(banner_geometry || echo unmapped)"
sleep 0.5
kill "$xev_pid" 2>/dev/null || true
wait "$xev_pid" 2>/dev/null || true

id=$(printf '0x%x' "$(banner_window)")
# "W H X Y" of the banner window when it was first mapped, from the last
# create or configure event before its first map.
first_map=$(awk -v id="$id" '
  /^(CreateNotify|ConfigureNotify|MapNotify) event/ {kind = $1; next}
  kind != "" && $0 ~ "window " id "," {
    if (kind == "MapNotify") {print geometry; exit}
    if (match($0, /\(-?[0-9]+,-?[0-9]+\), width [0-9]+, height [0-9]+/)) {
      split(substr($0, RSTART, RLENGTH), f, /[(), ]+/)
      geometry = f[5] " " f[7] " " f[2] " " f[3]
    }
  }
  {kind = ""}' "$work/events.txt")
fitted="$((screen_w * 35 / 100)) 120 $(((screen_w - screen_w * 35 / 100) / 2)) 0"
[ -n "$first_map" ] || fail "no map of window $id seen"
[ "$first_map" = "$fitted" ] || fail "first mapped at $first_map (W H X Y), not at the fitted $fitted"
echo "PASS: first mapped at the fitted $fitted"
