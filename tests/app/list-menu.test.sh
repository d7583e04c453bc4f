#!/usr/bin/env bash
# The expanded list in the real window: ⛶ unfolds it and the window grows to
# 500 px; a right-click on a row near the list's bottom grows the window so
# the menu fits, and Escape closes the menu and fits the window back; a click
# on a row's tick box ticks that line in the file.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/list.md
{
  echo '# Errands'
  for i in $(seq 1 24); do echo "[ ] Errand $i"; done
} >"$tasks"
write_state "$tasks"

start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
id=$(banner_window)

# The window's height; empty for a moment while the window is being resized.
height() { banner_geometry 2>/dev/null | cut -d' ' -f2; }
height_is() { [ "$(height)" = "$1" ]; }
height_over() { local now; now=$(height); [ -n "$now" ] && ((now > $1)); }

# ⛶ sits at the right end of the banner's task line.
xdotool mousemove --sync $((x + w - 49)) $((y + 54)) click 1
wait_for 15 height_is 500 || fail "list did not grow the window to 500: $(banner_geometry)"
sleep 0.6 # the unfold

# A right-click on a row near the bottom of the list: the list menu does not
# fit in 500 px, so the window grows for it. On a busy machine the rows may not
# have unfolded under the pointer yet, so the click is tried again.
grew=""
for _ in 1 2 3 4; do
  xdotool mousemove --sync $((x + 200)) $((y + 470)) click 3
  if wait_for 5 height_over 500; then grew=1; break; fi
done
[ -n "$grew" ] || fail "menu did not grow the window: $(banner_geometry)"
grown=$(banner_geometry | cut -d' ' -f2)
echo "list menu near the bottom: window grew to $grown"
((grown >= 600)) || fail "window grew too little for an 8-item menu: $grown"
screenshot "$work/menu.png"

xdotool windowfocus --sync "$id" key Escape
wait_for 15 height_is 500 || fail "window not fitted back after the menu closed: $(banner_geometry)"
sleep 0.3
screenshot "$work/list.png"

# The first row's tick box ticks line 1 in the file.
xdotool mousemove --sync $((x + 29)) $((y + 188)) click 1
wait_for 15 grep -qx '\[x\] Errand 1' "$tasks" || fail "tick in the list did not reach the file: $(head -3 "$tasks")"
[ "$(grep -c '^\[ \]' "$tasks")" = 23 ] || fail "other lines changed: $(cat "$tasks")"
