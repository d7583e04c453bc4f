#!/usr/bin/env bash
# Takes the README's and the AppStream metadata's pictures from the real
# program under Xvfb: the banner in the dark and the light theme, and the
# expanded list. Writes docs/screenshots/*.png (the AppStream <screenshots>
# publish these files).
#   scripts/screenshots.sh [build-dir]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
export VELTO_BUILD=$(cd "${1:-$repo/build}" && pwd)
out=$repo/docs/screenshots
source "$repo/tests/app/lib.sh"
mkdir -p "$out"

tasks=$HOME/Documents/week.md
mkdir -p "$(dirname "$tasks")"
cat >"$tasks" <<'TASKS'
# This week
[ ] Book the train to Lyon for the 14th
[x] Send the quarterly report to Dana
[ ] Review the [pull request](https://example.com/pr/42) before lunch
* The office is closed on Friday

## Home
[ ] Call the plumber about the kitchen tap
[ ] Water the plants
1. Pick up the parcel
2. Return the library books
TASKS

# A soft desktop behind the see-through banner.
start_x
convert -size "${screen_w}x${screen_h}" gradient:'#5b7fa6-#c9d6c3' "$work/desktop.png"
# A plain window under the banner, as there is no window manager to paint a desktop.
display -geometry "+0+0" "$work/desktop.png" &
desktop_pid=$!
trap 'kill "$desktop_pid" 2>/dev/null || true; cleanup' EXIT
sleep 1

# Crops `w h` pixels at the banner's top-left corner, once the picture stands still.
shoot() {
  local name=$1 width=$2 height=$3 x y
  read -r _ _ x y < <(banner_geometry)
  local _
  for _ in 1 2 3; do
    wait_for_still_region "${width}x${height}+${x}+${y}" "$out/$name.png" && break
  done
  [ -f "$out/$name.png" ] || { screenshot /tmp/screenshots-failed.png; fail "$name never settled"; }
  echo "wrote $out/$name.png"
}

for theme in dark light; do
  write_state "$tasks"
  sed -i "s/\"theme\": \"dark\"/\"theme\": \"$theme\"/" "$data_dir/state.json"
  start_velto
  wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
  xdotool mousemove 5 $((screen_h - 5))
  read -r w h x y < <(banner_geometry)
  shoot "banner-$theme" "$w" "$h"
  if [ "$theme" = dark ]; then
    # ⛶ at the right end of the task line unfolds the list.
    xdotool mousemove --sync $((x + w - 49)) $((y + 54)) click 1
    wait_for 15 eval '[ "$(banner_geometry | cut -d" " -f2)" = 500 ]' || fail "the list did not unfold"
    xdotool mousemove 5 $((screen_h - 5))
    sleep 1.5 # the unfold, and the tooltip going away
    shoot task-list "$w" 500
  fi
  stop_velto
done
